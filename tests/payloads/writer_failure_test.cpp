// What the payload builders give when libxml2 runs out of memory part-way.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "MeetingInviteReminder.h"
#include "MeetingMgr.h"
#include "PluginLog.h"
#include "StringHelper.h"
#include "host/Runtime.h"

namespace {

int g_allocations = 0;
int g_failing = -1;

bool Fails() { return g_allocations++ == g_failing; }
void* CountingMalloc(size_t size) { return Fails() ? nullptr : std::malloc(size); }
void* CountingRealloc(void* block, size_t size) { return std::realloc(block, size); }
char* CountingStrdup(const char* text) { return Fails() ? nullptr : ::strdup(text); }

// Fails the allocation with the given number (0 = the first) made while it lives.
class FailingAllocation {
public:
    explicit FailingAllocation(int failing) {
        xmlMemGet(&m_free, &m_malloc, &m_realloc, &m_strdup);
        g_allocations = 0;
        g_failing = failing;
        xmlMemSetup(std::free, CountingMalloc, CountingRealloc, CountingStrdup);
    }
    ~FailingAllocation() { xmlMemSetup(m_free, m_malloc, m_realloc, m_strdup); }

private:
    xmlFreeFunc m_free = nullptr;
    xmlMallocFunc m_malloc = nullptr;
    xmlReallocFunc m_realloc = nullptr;
    xmlStrdupFunc m_strdup = nullptr;
};

TEST(PayloadAllocation, NoDocumentGivesNothingAndNoRootGivesTheDeclarationAlone) {
    host::Runtime runtime;
    SetPluginRuntime(&runtime);
    xmlInitParser();
    CMeetingMgr::GetInstance()->m_MeetingInfo.MeetingKey = u"555";
    std::u16string payload;
    CMeetingInviteReminder::BuildInviteInfo(payload);  // settles libxml2's own first-use state
    ASSERT_FALSE(payload.empty());

    {
        FailingAllocation noDocument(0);
        CMeetingInviteReminder::BuildInviteInfo(payload);
    }
    EXPECT_EQ(WStringToString(payload), "");
    {
        // The document and its version string are made; the root element is not.
        FailingAllocation noRoot(2);
        CMeetingInviteReminder::BuildRemindInfo(payload);
    }
    EXPECT_EQ(WStringToString(payload), "<?xml version=\"1.0\"?>\n");
    SetPluginRuntime(nullptr);
}

}  // namespace
