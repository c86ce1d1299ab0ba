// Window library application object: layouts, localized strings and the module's string table.
#include <gtest/gtest.h>

#include <string>

#include "tkl_fixture.h"

using QZ::CTklApp;

TEST(TklApp, LoadStringPrefersTheLoadedLanguageThenTheStringTable) {
    tkltest::Load();
    struct Case {
        UINT id;
        std::u16string text;
    } cases[] = {
        {500, u"Save & close"},      // localized, URL-escaped
        {501, u"Table text"},        // localized entry with only a hint: the table's text
        {502, u"Line\none"},         // table escapes
        {503, u"Caf\u00e9 \U0001F600 100%"},  // escaped UTF-8 bytes beside a character beyond the BMP
        {101, u"Hello & goodbye"},   // an element's localized text is a string too
        {9999, u""},                 // unknown
    };
    for (const Case& c : cases) EXPECT_EQ(CTklApp::LoadStringW(tkltest::Module(), c.id), c.text) << c.id;
}

TEST(TklApp, WithoutTheLanguageOnlyTheStringTableAnswers) {
    tkltest::Register();
    CTklApp::Init(nullptr);
    CTklApp::UnLoadXml(tkltest::Module());
    ASSERT_TRUE(CTklApp::LoadXml(tkltest::Module(), u"TKLRES.XML", nullptr, 0, nullptr));
    EXPECT_FALSE(CTklApp::LoadXml(tkltest::Module(), nullptr, u"DE", 0, nullptr));
    EXPECT_EQ(CTklApp::LoadStringW(tkltest::Module(), 500), u"Save and close (table)");
    EXPECT_FALSE(CTklApp::LoadXml(tkltest::Module(), u"MISSING.XML", nullptr, 0, nullptr));
    EXPECT_EQ(CTklApp::LoadStringW(nullptr, 500), u"");
}

TEST(TklApp, UnloadAndTermDropTheLanguageAndTolerateASecondCall) {
    tkltest::Load();
    CTklApp::UnLoadXml(tkltest::Module());
    EXPECT_EQ(CTklApp::LoadStringW(tkltest::Module(), 500), u"Save and close (table)");
    EXPECT_EQ(CTklApp::GetPic(900), nullptr);
    CTklApp::Term();
    CTklApp::Term();
    EXPECT_FALSE(CTklApp::IsInitialized());
}

TEST(TklApp, PicturesGiveSizeAndDrawTheFrameOfTheState) {
    tkltest::Load();
    QZ::ITklPic* plain = CTklApp::GetPic(900);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetWidth(), 10);
    EXPECT_EQ(plain->GetHeight(), 12);
    QZ::ITklPic* complex = CTklApp::GetPic(910);
    ASSERT_NE(complex, nullptr);
    EXPECT_EQ(complex->GetStateCount(), 2);
    HDC dc = CreateCompatibleDC(nullptr);
    complex->Draw(dc, RECT{0, 0, 10, 12}, 1);
    complex->Draw(dc, RECT{0, 0, 10, 12}, 7);  // unknown state: the first frame
    const auto& drawn = win32::Drawing(dc);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].id, 901);
    EXPECT_EQ(drawn[0].text, u"two.svg");
    EXPECT_EQ(drawn[1].id, 900);
    DeleteDC(dc);
    EXPECT_EQ(CTklApp::GetPic(12345), nullptr);
}

// The layout resource embedded in the built module parses and holds the tab's layouts and pictures.
TEST(TklApp, TheModulesLayoutResourceLoads) {
    const std::string path = KELVO_MODULE_PATH;
    HMODULE module = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(module, nullptr);
    CTklApp::Init(nullptr);
    ASSERT_TRUE(CTklApp::LoadXml(module, u"TKLRES.XML", nullptr, 0, nullptr));
    ASSERT_TRUE(CTklApp::LoadXml(module, nullptr, u"EN", 0, nullptr));
    EXPECT_EQ(CTklApp::LoadStringW(module, 60111), u"Meet Now");
    ASSERT_NE(CTklApp::GetPic(50360), nullptr);
    EXPECT_EQ(CTklApp::GetPic(50360)->GetStateCount(), 5);
    CTklApp::UnLoadXml(module);
    FreeLibrary(module);
}

// Pictures without a size in the layout read it from their file, found in the module by integer id.
TEST(TklApp, TheModulesPicturesTakeTheirSizeFromTheirFiles) {
    const std::string path = KELVO_MODULE_PATH;
    HMODULE module = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(module, nullptr);
    CTklApp::Init(nullptr);
    ASSERT_TRUE(CTklApp::LoadXml(module, u"TKLRES.XML", nullptr, 0, nullptr));
    struct Case {
        int id;
        int width, height;
    } cases[] = {
        {50353, 32, 32},  // the tab's picture, an SVG
        {50293, 4, 24},   // a PNG
        {50360, 20, 20},  // a picture of states: its first frame's size
    };
    for (const Case& c : cases) {
        QZ::ITklPic* pic = CTklApp::GetPic(c.id);
        ASSERT_NE(pic, nullptr) << c.id;
        EXPECT_EQ(pic->GetWidth(), c.width) << c.id;
        EXPECT_EQ(pic->GetHeight(), c.height) << c.id;
    }
    CTklApp::UnLoadXml(module);
    FreeLibrary(module);
}
