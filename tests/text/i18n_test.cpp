// Localized texts of the loaded module's string table.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "I18NHelper.h"
#include "kelvoutils/StringUtils.h"

namespace {

// Loads the module for each test and reads its string table through the one shared CI18NHelper, by
// module handle and string id.
class I18NHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryW(kelvoutils::toWideString(KELVO_MODULE_PATH).c_str());
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, when the handle is still null.
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

TEST_F(I18NHelperTest, EnglishTextsOfTheModule) {
    CI18NHelper* helper = CI18NHelper::GetInstance();
    ASSERT_EQ(helper, CI18NHelper::GetInstance());
    EXPECT_EQ(helper->GetString(m_module, 167), u"Refresh meetings list");
    EXPECT_EQ(helper->GetString(m_module, 164), u"&Join Meravo meeting...");
    // An id without a text gives an empty string.
    EXPECT_EQ(helper->GetString(m_module, 65000), u"");
}

}  // namespace
