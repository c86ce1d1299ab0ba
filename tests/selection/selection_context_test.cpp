// The selection context that host and plug-in hand each other: property look-up, the selected meeting's id,
// item ownership and out-of-memory handling.
#include <gtest/gtest.h>
#include <oleauto.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "KelvoSelectionContext.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SELECTION_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SELECTION_SANITIZED 1
#endif
#endif

namespace {

const OLECHAR kMeetingKey[] = u"{39241FB6-D8B4-476D-9C44-911970C76113}";

std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(u"<null>"); }

BSTR MeetingId(KelvoSelectionContextStruct& context) {
    ATL::CComBSTR key(kMeetingKey);
    return context.GetProperty(key);
}

// A BSTR whose recorded length no allocation can satisfy, so any copy of it fails.
struct UncopyableKey {
    alignas(4) unsigned char bytes[16] = {};
    UncopyableKey() {
        const DWORD hugeByteLength = 0xFFFFFFF0u;
        std::memcpy(bytes, &hugeByteLength, sizeof hugeByteLength);
        const OLECHAR text[] = u"key";
        std::memcpy(bytes + sizeof(DWORD), text, sizeof text);
    }
    BSTR get() { return reinterpret_cast<BSTR>(bytes + sizeof(DWORD)); }
};

TEST(SelectionContext, FreshStructureAndItemStartEmpty) {
    KelvoSelectionContextStruct context;
    EXPECT_TRUE(context.properties.empty());
    EXPECT_TRUE(context.items.empty());
    EXPECT_FALSE(context.flag);
    ASSERT_NE(context.current, nullptr);

    const KelvoSelectionContextItem& item = *context.current;
    for (BSTR field : {item.field1, item.field2, item.field3, item.field4, item.field5, item.field6, item.field7,
                       item.field8})
        EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(item.textProperties.empty());
    EXPECT_TRUE(item.objectProperties.empty());
    EXPECT_FALSE(item.object1);
    EXPECT_FALSE(item.object2);

    // Nothing is copied or compared while there are no properties: even a key that cannot be copied is answered.
    UncopyableKey key;
    EXPECT_EQ(context.GetProperty(key.get()), nullptr);
}

TEST(SelectionContext, LookupIsExactAndCaseSensitive) {
    KelvoSelectionContextStruct context;
    context.properties[ATL::CComBSTR(u"Key")] = ATL::CComBSTR(u"upper");
    context.properties[ATL::CComBSTR(u"key")] = ATL::CComBSTR(u"lower");
    EXPECT_EQ(context.properties.size(), 2u);

    struct Case {
        ATL::CComBSTR key;
        const char16_t* expected;
    };
    const Case cases[] = {
        {ATL::CComBSTR(u"Key"), u"upper"},
        {ATL::CComBSTR(u"key"), u"lower"},
        {ATL::CComBSTR(u"KEY"), nullptr},
        {ATL::CComBSTR(u"Ke"), nullptr},         // a prefix orders before the stored key
        {ATL::CComBSTR(u"Key "), nullptr},       // a longer key orders after it
        {ATL::CComBSTR(5, u"Key\0x"), nullptr},  // the whole recorded length counts, not just up to a NUL
        {ATL::CComBSTR(u"zzz"), nullptr},        // past the last key
        {ATL::CComBSTR(u""), nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        BSTR value = context.GetProperty(cases[i].key);
        if (cases[i].expected)
            EXPECT_EQ(Text(value), cases[i].expected);
        else
            EXPECT_EQ(value, nullptr);
    }

    // The answer is the stored value itself.
    EXPECT_EQ(context.GetProperty(ATL::CComBSTR(u"Key")), context.properties.begin()->second.m_str);
}

TEST(SelectionContext, MeetingEventIdIsOnePropertyHoldingTheLastId) {
    KelvoSelectionContextStruct context;
    context.properties[ATL::CComBSTR(u"IntegratedConversationId")] = ATL::CComBSTR(u"7");

    context.SetMeetingEventId(u"first-event");
    context.SetMeetingEventId(u"second-event");
    EXPECT_EQ(context.properties.size(), 2u);
    EXPECT_EQ(Text(MeetingId(context)), u"second-event");
    EXPECT_EQ(Text(context.GetProperty(ATL::CComBSTR(u"IntegratedConversationId"))), u"7");

    // Handing back the stored value keeps it as it is.
    BSTR stored = MeetingId(context);
    context.SetMeetingEventId(stored);
    EXPECT_EQ(MeetingId(context), stored);

    // A value that points into the stored one is copied before the old value goes.
    context.SetMeetingEventId(stored + 7);
    EXPECT_EQ(Text(MeetingId(context)), u"event");

    // Null leaves the key in place with no value.
    context.SetMeetingEventId(nullptr);
    EXPECT_EQ(context.properties.size(), 2u);
    EXPECT_EQ(MeetingId(context), nullptr);
    context.SetMeetingEventId(u"third-event");
    EXPECT_EQ(Text(MeetingId(context)), u"third-event");
}

TEST(SelectionContext, DestructionDeletesListedItemsSkippingNullsAndTheCurrentItem) {
    auto payload = std::make_shared<int>(0);
    std::weak_ptr<int> watched = payload;
    {
        KelvoSelectionContextStruct context;
        for (int i = 0; i < 2; ++i) {
            auto* item = new KelvoSelectionContextItem();
            item->object1 = payload;
            item->SetField3(u"sip:someone@example.com");
            context.items.push_back(nullptr);
            context.items.push_back(item);
        }
        context.current->object2 = payload;
        payload.reset();
        EXPECT_EQ(watched.use_count(), 3);
    }
    EXPECT_TRUE(watched.expired());
}

TEST(SelectionContext, SetField3ReplacesOnlyTheThirdText) {
    KelvoSelectionContextItem item;
    item.field1 = SysAllocString(u"Some One");
    item.SetField3(u"sip:old@example.com");
    item.SetField3(u"sip:new@example.com");
    EXPECT_EQ(Text(item.field3), u"sip:new@example.com");
    EXPECT_EQ(Text(item.field1), u"Some One");
    EXPECT_EQ(item.field4, nullptr);

    item.SetField3(u"");
    ASSERT_NE(item.field3, nullptr);
    EXPECT_EQ(SysStringLen(item.field3), 0u);
}

TEST(SelectionContextOutOfMemory, LookupWhoseKeyCannotBeCopiedRaises) {
    KelvoSelectionContextStruct context;
    context.SetMeetingEventId(u"event");
    UncopyableKey key;
    try {
        context.GetProperty(key.get());
        FAIL() << "no error raised";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_OUTOFMEMORY);
    }
    EXPECT_EQ(context.properties.size(), 1u);
    EXPECT_EQ(Text(MeetingId(context)), u"event");
}

#ifndef SELECTION_SANITIZED
// Caps the address space a little above what the process maps now, so that a large allocation fails.
bool CapAddressSpace(size_t headroom) {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
#endif

TEST(SelectionContextOutOfMemory, FailedIdCopyRaisesAndKeepsTheStoredId) {
#ifdef SELECTION_SANITIZED
    GTEST_SKIP() << "sanitizer allocators do not report failure by returning null";
#else
    // Run in a child: the capped address space must not outlive the check.
    EXPECT_EXIT(
        {
            KelvoSelectionContextStruct context;
            context.SetMeetingEventId(u"old-event");
            BSTR before = MeetingId(context);
            const std::u16string huge(size_t{16} << 20, u'x');  // 32 MB to copy
            if (!CapAddressSpace(size_t{8} << 20))
                _exit(10);
            int code = 1;
            try {
                context.SetMeetingEventId(huge.c_str());
            } catch (const _com_error& error) {
                code = error.Error() == E_OUTOFMEMORY ? 0 : 2;
            }
            if (code == 0 && (context.properties.size() != 1 || MeetingId(context) != before ||
                              Text(before) != u"old-event"))
                code = 3;
            _exit(code);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
