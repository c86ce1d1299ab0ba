// The calendar page of the host's options window, driven through the plug-in's options-window face with the
// host's page area made by the test the way the host's window library makes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "HostTestSupport.h"
#include "../lifecycle/lifecycle_fixture.h"
#include "tkl/TklApp.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"

namespace {

// The host's own layouts: the area its options window gives a page.
HMODULE HostModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e5a0000)); }

const char kHostLayout[] = R"(<?xml version="1.0"?>
<tklres>
  <layout id="900" size="420,260" style="child,visible"/>
</tklres>
)";

void LoadHostLayouts() {
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(kHostLayout), sizeof(kHostLayout) - 1}};
    W32RegisterModuleResources(HostModule(), entries, 1);
    QZ::CTklApp::LoadXml(HostModule(), u"TKLRES.XML", nullptr, 0, nullptr);
}

constexpr int kNone = 31098;
constexpr int kOutlook = 31099;
constexpr int kNotes = 31100;
constexpr int kGoogle = 31097;
constexpr int kPollOption = 31089;
constexpr int kPollInterval = 31085;
constexpr int kRestartNote = 50291;

// The module in the stand-in host with a data root of its own, as the life-cycle tests have it.
class CalendarPageTest : public lifecycle_test::LifecycleTest {
protected:
    void signedIn() {
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(5), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
        tab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
        ASSERT_TRUE(tab);
        LoadHostLayouts();
    }

    // The host opens its options window at the calendar page: pages added, the page area made, the page filled.
    // Answers the page window, null when the plug-in made none.
    QZ::CTklWin* openPage() {
        EXPECT_EQ(tab->onTabShown(), S_OK);
        area = QZ::CTklWindow::CreateDlgItemEx(client.hub().window(), HostModule(), 900);
        if (!area)
            return nullptr;
        BSTR id = SysAllocString(u"Integration");
        EXPECT_EQ(tab->createTab(id, area->GetHWND(), area), S_OK);
        EXPECT_EQ(tab->initTab(id), S_OK);
        SysFreeString(id);
        const std::vector<QZ::CTklWin*> children = area->GetChildren();
        return children.empty() ? nullptr : children.front();
    }

    static QZ::CTklWin* item(QZ::CTklWin* page, int id) { return page ? page->GetDlgItem(id) : nullptr; }

    // The radio checked on the page, 0 when none or more than one is.
    static int checkedRadio(QZ::CTklWin* page) {
        int checked = 0;
        for (int id : {kNone, kOutlook, kNotes, kGoogle}) {
            QZ::CTklWin* radio = item(page, id);
            if (radio && radio->GetCheck()) {
                if (checked)
                    return 0;
                checked = id;
            }
        }
        return checked;
    }

    std::u16string storedType() {
        std::u16string value;
        return client.framework().config().get(u"CalendarIntegrationType", value) ? value : u"(absent)";
    }

    size_t removals(const std::u16string& pageId) const {
        size_t n = 0;
        for (const host::OptionsCall& c : const_cast<host::Client&>(client).optionsWindow().calls())
            if (c.operation == "removeTab" && c.pageId == pageId)
                ++n;
        return n;
    }

    host::ComPtr<IKelvoOptionsWindowTab> tab;
    QZ::CTklWin* area = nullptr;
};

TEST_F(CalendarPageTest, FirstOpeningWithoutAStoredTypeShowsNoneAndTheRestartNote) {
    client.runtime().setProductName(u"Kelvo Desk");
    signedIn();
    QZ::CTklWin* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetParent(), area);
    RECT rc{};
    ASSERT_TRUE(page->GetWindowRect(&rc));
    RECT areaRc{};
    ASSERT_TRUE(area->GetClientRect(&areaRc));
    EXPECT_EQ(rc.right - rc.left, areaRc.right);
    EXPECT_EQ(rc.bottom - rc.top, areaRc.bottom);

    EXPECT_EQ(checkedRadio(page), kNone);
    EXPECT_FALSE(item(page, kPollOption)->IsWindowEnabled());
    EXPECT_FALSE(item(page, kPollOption)->GetCheck());
    // Sign-in puts the interval at 0 over the layout's 15.
    EXPECT_EQ(item(page, kPollInterval)->GetText(), u"0");
    EXPECT_EQ(item(page, kRestartNote)->GetText(), u"Restart Kelvo Desk to apply the changes.");

    // OK with nothing chosen writes nothing.
    EXPECT_EQ(tab->onOK(), S_OK);
    EXPECT_EQ(storedType(), u"(absent)");
}

TEST_F(CalendarPageTest, OnlyGoogleCalendarEnablesThePollOptionAndEveryChoiceTellsTheHost) {
    signedIn();
    QZ::CTklWin* page = openPage();
    ASSERT_TRUE(page);
    const struct {
        int radio;
        bool pollEnabled;
    } cases[] = {{kGoogle, true}, {kOutlook, false}, {kGoogle, true}, {kNotes, false}, {kNone, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        item(page, c.radio)->Click();
        EXPECT_EQ(checkedRadio(page), c.radio);
        EXPECT_EQ(item(page, kPollOption)->IsWindowEnabled() != FALSE, c.pollEnabled);
        const auto& calls = client.optionsWindow().calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().operation, "notifyTabChanged");
        EXPECT_EQ(calls.back().pageId, u"Integration");
    }
    size_t notices = 0;
    for (const host::OptionsCall& c : client.optionsWindow().calls())
        notices += c.operation == "notifyTabChanged";
    EXPECT_EQ(notices, std::size(cases));
}

TEST_F(CalendarPageTest, CancelRestoresTheStoredTypeAndOkStoresTheChoice) {
    client.framework().config().set(u"CalendarIntegrationType", u"3");
    signedIn();
    QZ::CTklWin* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(checkedRadio(page), kGoogle);
    EXPECT_TRUE(item(page, kPollOption)->IsWindowEnabled());

    // Cancel after choosing another type: nothing stored, both pages taken down, the next opening shows the
    // stored type again.
    item(page, kOutlook)->Click();
    EXPECT_EQ(tab->onCancel(), S_OK);
    EXPECT_EQ(storedType(), u"3");
    EXPECT_EQ(removals(u"Meetings"), 1u);
    EXPECT_EQ(removals(u"Integration"), 1u);
    EXPECT_TRUE(client.optionsWindow().pages().empty());
    EXPECT_FALSE(QZ::CTklWin::IsAlive(page));
    area->DestroyWindow();

    page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(checkedRadio(page), kGoogle);

    // Apply stores the choice and keeps the page; OK after it has nothing left to write.
    item(page, kOutlook)->Click();
    EXPECT_EQ(tab->onApply(), S_OK);
    EXPECT_EQ(storedType(), u"1");
    EXPECT_TRUE(QZ::CTklWin::IsAlive(page));
    client.framework().config().set(u"CalendarIntegrationType", u"marker");
    EXPECT_EQ(tab->onOK(), S_OK);
    EXPECT_EQ(storedType(), u"marker");
    EXPECT_FALSE(QZ::CTklWin::IsAlive(page));
    EXPECT_EQ(removals(u"Meetings"), 2u);
    EXPECT_EQ(removals(u"Integration"), 2u);
    area->DestroyWindow();

    // OK stores a new choice directly.
    page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(checkedRadio(page), kOutlook);
    item(page, kNotes)->Click();
    EXPECT_EQ(tab->onOK(), S_OK);
    EXPECT_EQ(storedType(), u"2");
    EXPECT_TRUE(client.optionsWindow().pages().empty());
    area->DestroyWindow();
}

TEST_F(CalendarPageTest, CallsForAnotherPageOrAPageNotAddedMakeNothing) {
    signedIn();
    area = QZ::CTklWindow::CreateDlgItemEx(client.hub().window(), HostModule(), 900);
    ASSERT_TRUE(area);
    BSTR own = SysAllocString(u"Integration");
    BSTR other = SysAllocString(u"integration");

    // Not added yet: no page window.
    EXPECT_EQ(tab->createTab(own, area->GetHWND(), area), S_OK);
    EXPECT_TRUE(area->GetChildren().empty());

    EXPECT_EQ(tab->onTabShown(), S_OK);
    EXPECT_EQ(tab->createTab(other, area->GetHWND(), area), S_OK);
    EXPECT_TRUE(area->GetChildren().empty());
    // A host page area the host has marked (user data 1) takes no page either.
    SetWindowLongPtrW(area->GetHWND(), GWL_USERDATA, 1);
    EXPECT_EQ(tab->createTab(own, area->GetHWND(), area), S_OK);
    EXPECT_TRUE(area->GetChildren().empty());
    SetWindowLongPtrW(area->GetHWND(), GWL_USERDATA, 0);

    // The page made, but a choice on a page the host never filled is not applied.
    EXPECT_EQ(tab->createTab(own, area->GetHWND(), area), S_OK);
    ASSERT_EQ(area->GetChildren().size(), 1u);
    QZ::CTklWin* page = area->GetChildren().front();
    EXPECT_EQ(tab->initTab(other), S_OK);
    EXPECT_EQ(item(page, kRestartNote)->GetText(), u"");
    item(page, kGoogle)->Click();
    EXPECT_EQ(tab->onApply(), S_OK);
    EXPECT_EQ(storedType(), u"(absent)");

    // Dropped by the host, the page is no longer filled.
    EXPECT_EQ(tab->onTabHidden(own), S_OK);
    EXPECT_EQ(tab->initTab(own), S_OK);
    EXPECT_EQ(item(page, kRestartNote)->GetText(), u"");
    EXPECT_EQ(tab->onCancel(), S_OK);
    SysFreeString(own);
    SysFreeString(other);
    area->DestroyWindow();
}

}  // namespace
