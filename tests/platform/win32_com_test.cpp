// BSTRs, VarBstrCmp, compiler COM errors, interlocked operations and critical sections.
#include <comdef.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Exercises the COM string functions, GUID comparison, COM errors, interlocked operations and
// critical sections through what callers can observe. PrefixOf reads the four-byte length stored
// just before a BSTR's text, which lets a test compare the memory layout with what the length
// functions report. Strings are released with SysFreeString by the test that allocated them, and
// threads are joined before the critical section they use is deleted.
DWORD PrefixOf(BSTR b) {
    DWORD n;
    std::memcpy(&n, reinterpret_cast<const unsigned char*>(b) - sizeof(DWORD), sizeof(n));
    return n;
}

TEST(Win32Bstr, LengthPrefixCountsBytesAndTextIsTerminated) {
    BSTR b = SysAllocString(u"Planning");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 8u);
    EXPECT_EQ(SysStringByteLen(b), 16u);
    // The prefix holds bytes, not characters: eight UTF-16 units make 16. The terminator is not
    // counted.
    EXPECT_EQ(PrefixOf(b), 16u);
    EXPECT_EQ(b[8], 0);
    SysFreeString(b);
}

TEST(Win32Bstr, EmbeddedNulsAreKeptByLengthAndCutByPlainAlloc) {
    // With a count of 3 the zero in the middle is copied like any other unit and a terminator is
    // added behind it. Without a count the copy ends at that first zero, leaving one unit.
    const OLECHAR text[] = {u'a', 0, u'b', 0};
    BSTR counted = SysAllocStringLen(text, 3);
    BSTR plain = SysAllocString(text);
    EXPECT_EQ(SysStringLen(counted), 3u);
    EXPECT_EQ(counted[2], u'b');
    EXPECT_EQ(counted[3], 0);
    EXPECT_EQ(SysStringLen(plain), 1u);
    SysFreeString(counted);
    SysFreeString(plain);
}

TEST(Win32Bstr, NullCountsAsEmpty) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    BSTR zeroed = SysAllocStringLen(nullptr, 2);  // room for two units, terminated
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(SysStringLen(zeroed), 2u);
    EXPECT_EQ(zeroed[2], 0);
    SysFreeString(zeroed);
    // A byte string may have an odd length. Three bytes hold one whole UTF-16 unit, so the length
    // in units rounds down to 1.
    BSTR byteLen = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(byteLen), 3u);
    EXPECT_EQ(SysStringLen(byteLen), 1u);
    SysFreeString(byteLen);
}

TEST(Win32Bstr, ReAllocFromItsOwnTextAndAbsurdLengthFails) {
    BSTR b = SysAllocString(u"meeting room");
    // Offset 8 is the r of room. The old block must stay readable until its text has been copied,
    // or the new string would be built from freed memory.
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 8, 4));  // the source lies inside the old string
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"room");
    ASSERT_TRUE(SysReAllocString(&b, u"x"));
    EXPECT_EQ(SysStringLen(b), 1u);
    SysFreeString(b);
    // This many two-byte units do not fit a 32-bit byte count, so the call must fail and not wrap
    // to a small block.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Win32Bstr, VarBstrCmpIsACaseSensitiveTotalOrder) {
    struct Case {
        const char16_t* a;
        UINT aLen;
        const char16_t* b;
        UINT bLen;
        HRESULT expected;
    };
    // Units are compared by value, so A (0x41) sorts before a (0x61). An embedded zero does not
    // end the comparison, and when one string is the start of the other the shorter sorts first.
    // Null and empty compare equal.
    const Case cases[] = {
        {u"abc", 3, u"abc", 3, VARCMP_EQ},  {u"abc", 3, u"abd", 3, VARCMP_LT}, {u"b", 1, u"a", 1, VARCMP_GT},
        {u"ab", 2, u"abc", 3, VARCMP_LT},   {u"Abc", 3, u"abc", 3, VARCMP_LT}, {u"a\0b", 3, u"a\0c", 3, VARCMP_LT},
        {u"a\0", 2, u"a", 1, VARCMP_GT},    {u"", 0, nullptr, 0, VARCMP_EQ},   {nullptr, 0, u"a", 1, VARCMP_LT},
    };
    for (const Case& c : cases) {
        BSTR a = c.a ? SysAllocStringLen(c.a, c.aLen) : nullptr;
        BSTR b = c.b ? SysAllocStringLen(c.b, c.bLen) : nullptr;
        EXPECT_EQ(VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0), c.expected)
            << std::string(c.a ? "a" : "null") << " vs " << (c.b ? "b" : "null") << " len " << c.aLen << "/" << c.bLen;
        SysFreeString(a);
        SysFreeString(b);
    }
}

TEST(Win32Com, IssueErrorThrowsComError) {
    try {
        _com_issue_error(E_OUTOFMEMORY);
        FAIL() << "no throw";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    }
    EXPECT_EQ(IID_IUnknown.Data4[0], 0xC0);
    EXPECT_EQ(IID_IClassFactory.Data1, 1u);
    EXPECT_TRUE(IsEqualIID(IID_IUnknown, IID_IUnknown));
    EXPECT_FALSE(IsEqualIID(IID_IUnknown, IID_IClassFactory));
}

TEST(Win32Sync, InterlockedReturnValues) {
    LONG v = 5;
    // Increment and decrement return the new value, while the exchange calls return the one that
    // was there before.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    // The new value comes before the one to compare with: this stores 1 only if v is 3.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 3), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
}

TEST(Win32Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // the owner may enter again
    // Atomic because this thread reads it while the other may be writing it.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EXPECT_FALSE(TryEnterCriticalSection(&cs));
        EnterCriticalSection(&cs);
        entered = true;
        LeaveCriticalSection(&cs);
    });
    LeaveCriticalSection(&cs);
    // Gives the other thread time to get in, should a single leave have wrongly released the
    // section.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);  // still held once
    LeaveCriticalSection(&cs);
    // The other thread must be done with the section before it is deleted. The same variable is
    // then initialised afresh for the second part.
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&cs);

    // Many threads counting through one section.
    InitializeCriticalSection(&cs);
    // A plain long, so the section alone keeps increments from being lost. Four threads of 10000
    // rounds must give exactly 40000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&cs);
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

}  // namespace
