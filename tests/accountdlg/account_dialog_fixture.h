// The built module in the stand-in host, signed in, with the account dialog run from the options window's
// "Meetings" page the way the user opens it: the test's steps run one per idle moment of the dialog's (or its
// prompt's) modal loop, and the framework's answers arrive through that loop as they do in the client.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "../../tools/kelvo-host/AccountDialogView.h"
#include "../lifecycle/lifecycle_fixture.h"
#include "fw/StandIns.h"
#include "qvSSO.h"

namespace accountdlg {

using accountview::View;
namespace av = accountview;

class AccountDialogTest : public lifecycle_test::LifecycleTest {
protected:
    void TearDown() override {
        if (m_library)
            FreeLibrary(m_library);
        LifecycleTest::TearDown();
    }

    // Outside DPL mode unless asked: the presence server decides the mode.
    void signIn(bool dpl = false) {
        world().config().set(u"PresenceServerType", dpl ? u"Other" : u"Meravo");
        world().signedInUser("ana@corp.example");
        signedIn();
        tab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
        ASSERT_TRUE(tab);
    }

    fw::MeetingAccountServiceStandIn& accounts() { return world().meetingAccountService(); }

    // The options window open at the Meetings page; answers the page.
    QZ::CTklWin* openPage() {
        client.optionsWindow().open(tab.get());
        HWND area = client.optionsWindow().select(tab.get(), u"Meetings");
        QZ::CTklWin* areaWin = nullptr;
        for (HWND h : win32::LiveWindows())
            if (QZ::CTklWin* w = QZ::CTklWin::FromHWND(h); w && ::GetParent(h) == area && w->GetElementID() == 31003)
                areaWin = w;
        return areaWin;
    }

    // The account button of the page that shows (Set up account or Edit account).
    static QZ::CTklWin* accountButton(QZ::CTklWin* page) {
        for (int id : {20134, 31013})
            if (QZ::CTklWin* b = page ? page->GetDlgItem(id) : nullptr; b && b->IsWindowVisible())
                return b;
        return nullptr;
    }

    // Opens the dialog from the page and runs the steps; the view is read after each step (views[0]: as it
    // opened). Whatever is still open at the end is closed with its close box.
    void run(std::vector<std::function<void()>> steps) {
        views.clear();
        QZ::CTklWin* page = m_page ? m_page : (m_page = openPage());
        ASSERT_NE(page, nullptr);
        QZ::CTklWin* button = accountButton(page);
        if (button && !button->IsWindowEnabled()) {
            // A refused answer disables the page's account buttons until the page is filled again.
            client.optionsWindow().cancel(tab.get());
            page = m_page = openPage();
            button = accountButton(page);
        }
        ASSERT_NE(button, nullptr);
        W32ScriptModalIdle([this] { views.push_back(av::Read()); });
        for (auto& step : steps) {
            W32ScriptModalIdle([this, step] {
                step();
                client.pumpUntilIdle();
                views.push_back(av::Read());
            });
        }
        for (int i = 0; i < 3; ++i)
            W32ScriptModalIdle(av::CloseTopmost);
        button->Click();
        win32::ClearModalScripts();
        client.pumpUntilIdle();
    }

    // The hub makes the Meetings tab's window; answers the tab's own window in it (what its Meet Now bar talks to).
    HWND tabWindow() {
        client.tabCreated();
        client.pumpUntilIdle();
        HWND panel = nullptr;
        for (const auto& [id, hubTab] : client.hub().tabs())
            if (hubTab.parent)
                panel = GetWindow(hubTab.parent, GW_CHILD);
        return panel;
    }

    // A step that shows what the user saw then, for a failing test's message.
    static std::string describe(const View& v) { return av::Describe(v); }

    // The sign-on library the module loaded (the same file, so the same instance).
    qvsso::StandIn* library() {
        if (!m_library)
            m_library = LoadLibraryA(KELVO_BIN_DIR "/MeetingSDK/qvSSO.dll");
        auto face = m_library ? reinterpret_cast<PFN_QVSSOStandIn>(GetProcAddress(m_library, "QVSSOStandIn")) : nullptr;
        return face ? face() : nullptr;
    }

    // The sign-on requests the library was asked for.
    size_t signOnRequests() {
        size_t requests = 0;
        if (qvsso::StandIn* sso = library())
            for (const std::string& call : sso->calls())
                requests += call.rfind("QVGetSSOTicket ", 0) == 0;
        return requests;
    }

    std::string calls(const std::string& name) { return world().calls().last(name); }
    size_t count(const std::string& name) { return world().calls().count(name); }
    // How the call log shows a secret, and whether the framework received that very secret.
    static std::string digest(const std::string& secret) { return fw::MeetingAccountServiceStandIn::secretText(secret); }
    bool sentSecret(const std::string& operation, const std::string& secret) {
        return world().meetingAccountService().lastSecretIs(operation, secret);
    }

    host::ComPtr<IKelvoOptionsWindowTab> tab;
    std::vector<View> views;
    QZ::CTklWin* m_page = nullptr;
    HMODULE m_library = nullptr;
};

inline fw::MeetingAccountInfo Account(const std::string& site, const std::string& user, const std::string& password,
                                      int sso = 0) {
    fw::MeetingAccountInfo a;
    a.siteUrl = site;
    a.userName = user;
    a.password = password;
    a.ssoState = sso;
    a.hasCredentials = sso != 1;
    return a;
}

}  // namespace accountdlg
