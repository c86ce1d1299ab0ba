// BSTR text and the conversation id of a selection context.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <memory>

#include "BSTRUtils.h"
#include "KelvoSelectionContext.h"
#include "StringHelper.h"

namespace {

// Checks that BSTR text is converted by its recorded length, and that a conversation id is parsed
// from a context property, with -1 when no number can be read.
TEST(BSTRUtils, ToWideStringKeepsTheRecordedLength) {
    EXPECT_EQ(pluginutils::BSTRUtils::toWideString(nullptr), u"");
    // Three characters with a null in the middle: a conversion that stopped at the null would give
    // just "a".
    BSTR b = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(pluginutils::BSTRUtils::toWideString(b), std::u16string(u"a\0b", 3));
    SysFreeString(b);
    BSTR e = SysAllocString(u"");
    EXPECT_EQ(pluginutils::BSTRUtils::toWideString(e), u"");
    SysFreeString(e);
}

TEST(ConversationId, ReadFromTheContextProperty) {
    EXPECT_EQ(GetIntegratedConversationId(nullptr), -1);
    auto context = std::make_shared<KelvoSelectionContextStruct>();
    // A context without the property gives the same answer as no context.
    EXPECT_EQ(GetIntegratedConversationId(context), -1);
    context->properties[ATL::CComBSTR(u"IntegratedConversationId")] = ATL::CComBSTR(u"42");
    EXPECT_EQ(GetIntegratedConversationId(context), 42);
    context->properties[ATL::CComBSTR(u"IntegratedConversationId")] = ATL::CComBSTR(u"not a number");
    EXPECT_EQ(GetIntegratedConversationId(context), -1);
}

}  // namespace
