// The client libraries' helpers for dialogs and views: localized texts, resource icons, the shortcut listener and
// the month calendar pop-up.
#include <gtest/gtest.h>

#include <windows.h>

#include "IconsUtils.h"
#include "TKLLocalizationHelper.h"
#include "host/Runtime.h"
#include "tkl/TklApp.h"

namespace {

HMODULE TextModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e580000)); }

void LoadTexts() {
    static const char layout[] = R"(<?xml version="1.0"?><tklres></tklres>)";
    static const char strings[] = R"(<?xml version="1.0"?>
<strings lang="EN">
  <string id="700" text="Hello %s!"/>
  <string id="702" text="100%25%25 of %s, %s"/>
  <string id="704" text="From the layout strings"/>
</strings>
)";
    static const char table[] = "701\tJoin %s now\n703\tPlain\n704\tFrom the table\n";
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(layout), sizeof(layout) - 1},
        {"TKLXML", "TKLRES_EN", reinterpret_cast<const unsigned char*>(strings), sizeof(strings) - 1},
        {"STRINGTABLE", "#1", reinterpret_cast<const unsigned char*>(table), sizeof(table) - 1},
    };
    W32RegisterModuleResources(TextModule(), entries, 3);
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(TextModule(), u"TKLRES.XML", nullptr, 0, nullptr);
    QZ::CTklApp::LoadXml(TextModule(), nullptr, u"EN", 0, nullptr);
}

}  // namespace

TEST(LocalizedText, LayoutStringsThenTheStringTableWithTheArgumentPutIn) {
    LoadTexts();
    struct Case {
        UINT id;
        const char16_t* arg;  // null: the form without an argument
        std::u16string expected;
    } cases[] = {
        {700, nullptr, u"Hello %s!"},
        {700, u"Ana", u"Hello Ana!"},
        {701, u"Ana", u"Join Ana now"},               // only in the string table
        {702, u"Ana", u"100% of Ana, %s"},            // one argument fills one place
        {703, u"Ana", u"Plain"},
        {704, nullptr, u"From the layout strings"},   // the layout strings win
        {705, u"Ana", u""},                           // neither has it
        {700, u"%s 50%", u"Hello %s 50%!"},           // the argument is put in as it is
    };
    for (const Case& c : cases) {
        const std::u16string got = c.arg ? TKLLocalizationHelper::GetLocalizedCString(TextModule(), c.id, c.arg)
                                         : TKLLocalizationHelper::GetLocalizedCString(TextModule(), c.id);
        EXPECT_EQ(got, c.expected) << c.id;
    }
}

TEST(ResourceIcons, BothSizesOfTheHostsMainIconUnlessASizeFails) {
    host::Runtime runtime;
    HMODULE module = nullptr;
    int id = 0;
    ASSERT_EQ(runtime.GetIconResource(u"MainIcon", &module, &id), S_OK);
    using pluginresources::IconsUtils;
    HICON big = IconsUtils::GetResourceIcon(module, id, 1);
    HICON small = IconsUtils::GetResourceIcon(module, id, 0);
    ASSERT_TRUE(big);
    ASSERT_TRUE(small);
    EXPECT_NE(big, small);
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 1), big);  // the same icon, the same handle
    HMODULE m = nullptr;
    int r = 0, size = -1;
    ASSERT_TRUE(IconsUtils::Describe(small, &m, &r, &size));
    EXPECT_EQ(m, module);
    EXPECT_EQ(r, id);
    EXPECT_EQ(size, 0);

    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id + 1, 1));  // no such resource
    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id, 2));
    EXPECT_FALSE(IconsUtils::GetResourceIcon(nullptr, id, 1));
    EXPECT_FALSE(IconsUtils::GetResourceIcon(TextModule(), 1, 1));  // a module without icons

    IconsUtils::FailSize(0, true);
    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id, 0));
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 1), big);
    IconsUtils::FailSize(0, false);
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 0), small);
}
