/*
 * Runs one page of the host's options window from registration to removal. AddTab announces the
 * page, CreateTab builds its window inside the parent the host gives, InitTab fetches and fills
 * the controls, ApplyChanges stores the reminder choice, and OnTabHidden or DestroyTab lets the
 * page go. The flags m_bAdded and m_bCreated record how far this has come, so that a call made too
 * early returns without effect. Account data comes from the controller through
 * UpdateAccountSummary, and LayoutAccountSummary then arranges the page with or without an
 * account.
 */
#include "MeetingAccountTab.h"

#include "IPluginRuntime.h"
#include "KelvoServiceProvider.h"
#include "MeetingAccountController.h"
#include "MeetingAccountDlg.h"
#include "MeetingServiceHolder.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kPageLayout = 31003;
constexpr UINT kCaptionId = 60119;
constexpr UINT kIntroId = 203;

// These numbers must match the controls of the page layout. TakeControls looks most of them up,
// and the two buttons, the check box and the link also arrive under them in WM_COMMAND.
constexpr int kIntro = 31053;
constexpr int kPasswordValue = 31057;
constexpr int kUserNameValue = 31058;
constexpr int kSiteValue = 31056;
constexpr int kSiteLabel = 31061;
constexpr int kPasswordLabel = 31059;
constexpr int kUserNameLabel = 31060;
constexpr int kEditAccount = 31013;
constexpr int kSetupAccount = 20134;
constexpr int kMeetNowHeading = 20117;
constexpr int kReminderHeading = 50214;
constexpr int kReminderCheck = 50215;
constexpr int kMeetNowLink = 50251;

const WCHAR kReminderKey[] = u"DMeetingActReminderKey";
const WCHAR kReminderEnable[] = u"MeetingActReminderEnable";
const WCHAR kReminderDisable[] = u"MeetingActReminderDisable";

// Handles are reset when the tab goes, so this helper and the next skip an invalid one and their
// callers need no test.
void Show(QZ::TklWinHandle& control, bool show) {
    if (control.isValid())
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(QZ::TklWinHandle& control, bool enable) {
    if (control.isValid())
        control->EnableWindow(enable ? TRUE : FALSE);
}

// An invalid control gives an all-zero rectangle. Callers pass the values straight back to
// MoveWindow, so both calls must work in the same coordinates.
RECT RectOf(QZ::TklWinHandle& control) {
    RECT rc{};
    if (control.isValid())
        control->GetWindowRect(&rc);
    return rc;
}

}  // namespace

CMeetingAccountTab::CMeetingAccountTab(CMeetingAccountController* owner)
    : m_pOwner(owner),
      m_bstrTabId(SysAllocString(u"Meetings")),
      m_bstrCaption(SysAllocString(QZ::CTklApp::LoadStringW(g_hInstance, kCaptionId).c_str())) {}

// The reference to the options window is held until here. DestroyTab keeps it, so a tab that is
// added again reuses the same pointer.
CMeetingAccountTab::~CMeetingAccountTab() {
    SysFreeString(m_bstrTabId);
    SysFreeString(m_bstrCaption);
    if (m_pOptionsWindow)
        m_pOptionsWindow->Release();
    m_pOptionsWindow = nullptr;
}

bool CMeetingAccountTab::IsMeetingServiceEnabled() { return CMeetingServiceHolder::GetInstance()->IsMeetingServiceEnabled(); }

// The literal must stay equal to the one the constructor puts in m_bstrTabId. A null id is turned
// away first, because a string cannot be built from it.
bool CMeetingAccountTab::IsOwnTab(BSTR tabId) const { return tabId && std::u16string(tabId) == u"Meetings"; }

// Asks the runtime for the options window at first need and keeps the answer. A failure is not
// remembered: the pointer stays null and the next call asks again.
bool CMeetingAccountTab::EnsureOptionsWindow() {
    if (m_pOptionsWindow)
        return true;
    IPluginRuntime* runtime = m_pOwner ? m_pOwner->m_pRuntime : nullptr;
    if (!runtime)
        return false;
    if (FAILED(runtime->QueryInterface(IID_IKelvoOptionsWindow, reinterpret_cast<void**>(&m_pOptionsWindow))))
        m_pOptionsWindow = nullptr;
    return m_pOptionsWindow != nullptr;
}

bool CMeetingAccountTab::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& result, DWORD mapId) {
    if (msg == WM_COMMAND && m_hWin.isValid()) {
        const WORD id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
            case kEditAccount:
            case kSetupAccount:
                OnBtnSetupAccount();
                result = 0;
                return true;
            // A click does not store the setting. It tells the host that the page changed and sets
            // the mark that lets ApplyChanges compare and save.
            case kReminderCheck:
                if (EnsureOptionsWindow())
                    m_pOptionsWindow->notifyTabChanged(m_bstrTabId);
                m_bDirty = true;
                result = 0;
                return true;
            case kMeetNowLink:
                OnMeetNowOptionsLink(code);
                result = 0;
                return true;
            case IDOK:
                // Enter on the link.
                if (m_meetNowLink.IsValid() && m_meetNowLink.IsFocus()) {
                    OnMeetNowOptionsLink(0);
                    result = 0;
                    return true;
                }
                // With the focus elsewhere, Enter goes on to the base class like an unhandled
                // command.
                break;
            default:
                break;
        }
    }
    return CTklWindowImpl<CMeetingAccountTab, QZ::CTklWindow>::ProcessWindowMessage(window, msg, wParam, lParam,
                                                                                     result, mapId);
}

void CMeetingAccountTab::AddTab() {
    if (!IsMeetingServiceEnabled() || m_bAdded)
        return;
    if (EnsureOptionsWindow())
        m_pOptionsWindow->addTab(m_bstrTabId, m_bstrCaption);
    m_bAdded = true;
}

void CMeetingAccountTab::CreateTab(BSTR tabId, HWND parent, void* parentObject) {
    if (!IsMeetingServiceEnabled() || !m_bAdded || !IsOwnTab(tabId))
        return;
    // The parent must be a live window, and one whose user data is 1 is refused.
    if (!parent || !IsWindow(parent) || !parentObject || GetWindowLongPtrW(parent, GWL_USERDATA) == 1)
        return;
    // Set before the layout is loaded, so the flag alone does not prove that a window exists;
    // InitTab therefore tests IsValid too.
    m_bCreated = true;
    QZ::CTklWin* page = QZ::CTklWindow::CreateDlgItemEx(parent, g_hInstance, kPageLayout);
    if (!page) {
        PLUGIN_LOG(1, std::string("CMeetingAccountTab::CreateTab, the page layout is missing"));
        return;
    }
    RECT rc{};
    ::GetClientRect(parent, &rc);
    page->MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    // The page has to be attached before it is subclassed; from then on its commands reach
    // ProcessWindowMessage.
    Attach(page);
    SubclassWindow(this);
    // The link has a wrapper class of its own, so it is attached here and not in TakeControls, and
    // DestroyTab resets it separately from the other controls.
    if (QZ::CTklWin* link = page->GetDlgItem(kMeetNowLink))
        m_meetNowLink.Attach(link);
}

// Undoes CreateTab but not AddTab: the tab stays registered, and the host can have the page built
// again. Until then InitTab and ApplyChanges do nothing.
void CMeetingAccountTab::OnTabHidden(BSTR tabId) {
    if (!IsMeetingServiceEnabled() || !m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    m_hWin.reset();
    m_bCreated = false;
}

void CMeetingAccountTab::TakeControls() {
    m_intro = GetDlgItem(kIntro);
    m_passwordValue = GetDlgItem(kPasswordValue);
    m_userNameValue = GetDlgItem(kUserNameValue);
    m_siteValue = GetDlgItem(kSiteValue);
    m_siteLabel = GetDlgItem(kSiteLabel);
    m_passwordLabel = GetDlgItem(kPasswordLabel);
    m_userNameLabel = GetDlgItem(kUserNameLabel);
    m_editButton = GetDlgItem(kEditAccount);
    m_setupButton = GetDlgItem(kSetupAccount);
    m_meetNowHeading = GetDlgItem(kMeetNowHeading);
    m_reminderHeading = GetDlgItem(kReminderHeading);
    m_reminderCheck = GetDlgItem(kReminderCheck);
}

// Mirrors the list in TakeControls; a control added there must be added here too, or its handle
// outlives the page.
void CMeetingAccountTab::ForgetControls() {
    for (QZ::TklWinHandle* handle : {&m_intro, &m_passwordValue, &m_userNameValue, &m_siteValue, &m_siteLabel,
                                     &m_passwordLabel, &m_userNameLabel, &m_editButton, &m_setupButton,
                                     &m_meetNowHeading, &m_reminderHeading, &m_reminderCheck})
        handle->reset();
}

// The button as wide as its own text and a margin; its own text is also its tooltip.
int CMeetingAccountTab::SizeButton(QZ::TklWinHandle& button) {
    if (!button.isValid())
        return 0;
    const std::u16string text = button->GetText();
    SIZE extent{};
    HDC hdc = button->GetDC(FALSE);
    ::GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
    button->ReleaseDC(hdc);
    // The margin is 30 in total, so a text 70 wide gives a button 100 wide. Left edge, top and
    // height stay as they were.
    const int width = extent.cx + 30;
    RECT rc = RectOf(button);
    button->MoveWindow(rc.left, rc.top, width, rc.bottom - rc.top, TRUE);
    button->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return width;
}

void CMeetingAccountTab::InitTab(BSTR tabId) {
    if (!IsValid() || !IsMeetingServiceEnabled() || !m_bAdded || !m_bCreated || !IsOwnTab(tabId))
        return;
    // Nonzero user data on the page's own window stops the filling.
    if (GetWindowLongPtrW(GetHWND(), GWL_USERDATA) != 0)
        return;
    TakeControls();
    // Both widths must be known before UpdateAccountSummary runs below, since the layout places
    // the buttons with them.
    m_nEditBtnWidth = SizeButton(m_editButton);
    m_nSetupBtnWidth = SizeButton(m_setupButton);
    // The parts that depend on the account start hidden, and UpdateAccountSummary shows those that
    // fit. Without an owner it returns early and they stay hidden.
    Show(m_setupButton, false);
    Show(m_meetNowHeading, false);
    if (m_meetNowLink.IsValid())
        m_meetNowLink.ShowWindow(SW_HIDE);
    Show(m_reminderHeading, false);
    if (m_reminderCheck.isValid()) {
        const bool on = CKelvoServiceProvider::getInstance()->getMeetingReminderFlag();
        m_reminderCheck->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
    }
    Show(m_reminderCheck, false);
    UpdateAccountSummary();
    const bool available = m_pOwner && m_pOwner->IsMeetingAccountServiceAvailable();
    Enable(m_editButton, available);
    Enable(m_setupButton, available);
    // Marks the page although nothing was clicked. This causes no needless write, because
    // ApplyChanges compares the check box with the stored flag first.
    m_bDirty = true;
}

void CMeetingAccountTab::UpdateAccountSummary() {
    if (!IsMeetingServiceEnabled() || !m_bAdded || !m_bCreated || !m_pOwner)
        return;
    // An account that is not ready, a missing one and one with an empty site URL all lead to the
    // same layout without an account.
    if (!m_pOwner->IsAccountReady()) {
        LayoutAccountSummary(false, {}, {}, false);
        return;
    }
    std::shared_ptr<RQFSolvane::MeetingAccount> account = m_pOwner->GetDefaultMeetingAccount();
    if (!account || account->getSiteURL().empty()) {
        LayoutAccountSummary(false, {}, {}, false);
        return;
    }
    const std::u16string site = kelvoutils::toWideString(account->getSiteURL());
    // Keeps the part of the site before the first slash: "host/team" becomes "host". Without a
    // slash, find returns npos and substr takes the whole text.
    LayoutAccountSummary(true, site.substr(0, site.find(u'/')), kelvoutils::toWideString(account->getUserName()),
                         account->hasCredentials());
}

void CMeetingAccountTab::LayoutAccountSummary(bool hasAccount, const std::u16string& site,
                                              const std::u16string& userName, bool withCredentials) {
    // The intro handle stands for the whole set: if it is invalid, the controls have not been
    // taken, for instance when the controller calls before InitTab, and there is nothing to lay
    // out.
    if (!m_intro.isValid())
        return;
    std::u16string intro;
    IPluginRuntime* runtime = m_pOwner ? m_pOwner->m_pRuntime : nullptr;
    const std::u16string product = runtime ? runtime->GetProductName() : std::u16string();
    FormatString(intro, QZ::CTklApp::LoadStringW(g_hInstance, kIntroId).c_str(), product.c_str());
    m_intro->SetWindowTextW(intro.c_str());

    const int dpi = GetDpi();
    // Positions are written for 96 dpi. At 144 dpi, 178 becomes 178 * 144 / 96 = 267.
    auto scale = [dpi](int value) { return dpi == 96 ? value : MulDiv(value, dpi, 96); };
    auto place = [&](QZ::TklWinHandle& control, int x, int y, int w, int h) {
        if (control.isValid())
            control->MoveWindow(scale(x), scale(y), scale(w), scale(h), TRUE);
    };
    // Unlike place, this expects coordinates that are already scaled, because its callers add
    // scaled gaps to a measured edge.
    auto moveKeepingSize = [&](QZ::TklWinHandle& control, int x, int y) {
        if (!control.isValid())
            return;
        RECT rc = RectOf(control);
        control->MoveWindow(x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    };

    if (hasAccount) {
        Show(m_intro, false);
        Show(m_siteLabel, true);
        Show(m_siteValue, true);
        for (QZ::TklWinHandle* control : {&m_userNameLabel, &m_userNameValue, &m_passwordLabel, &m_passwordValue})
            Show(*control, withCredentials);
        if (m_userNameValue.isValid())
            m_userNameValue->SetWindowTextW(userName.c_str());
        if (m_siteValue.isValid())
            m_siteValue->SetWindowTextW(site.c_str());
        Show(m_setupButton, false);
        Show(m_editButton, true);
        Show(m_meetNowHeading, true);
        if (m_meetNowLink.IsValid())
            m_meetNowLink.ShowWindow(SW_SHOW);
        Enable(m_reminderHeading, true);
        Show(m_reminderHeading, true);
        Enable(m_reminderCheck, true);
        Show(m_reminderCheck, true);
        // Without credentials the user name and password rows are hidden and the controls below
        // close the gap: the edit button goes from 150 to 93 and the reminder heading from 201 to
        // 144.
        const int shift = withCredentials ? 0 : 57;
        place(m_editButton, 178, 150 - shift, m_nEditBtnWidth, 24);
        place(m_reminderHeading, 177, 201 - shift, 384, 20);
        place(m_reminderCheck, 174, 221 - shift, 384, 20);
        // The Meet Now heading and link do not use shift; they have their own pairs of positions,
        // 264 or 210 and 284 or 230.
        place(m_meetNowHeading, 177, withCredentials ? 264 : 210, 384, 20);
        if (m_meetNowLink.IsValid())
            m_meetNowLink.MoveWindow(scale(178), scale(withCredentials ? 284 : 230), scale(384), scale(40), TRUE);
    } else {
        Show(m_intro, true);
        for (QZ::TklWinHandle* control :
             {&m_siteLabel, &m_siteValue, &m_userNameLabel, &m_userNameValue, &m_passwordLabel, &m_passwordValue})
            Show(*control, false);
        // This layout is stacked from measured edges, as the intro's height comes from the page
        // and not from a constant here. At 96 dpi an intro ending at 60 puts the button at 77, and
        // its height of 24 ends it at 101.
        const int introBottom = RectOf(m_intro).bottom;
        if (m_setupButton.isValid()) {
            m_setupButton->MoveWindow(scale(176), introBottom + scale(17), scale(m_nSetupBtnWidth), scale(24), TRUE);
            Show(m_setupButton, true);
        }
        Show(m_editButton, false);
        Show(m_meetNowHeading, false);
        if (m_meetNowLink.IsValid())
            m_meetNowLink.ShowWindow(SW_HIDE);
        Show(m_reminderHeading, true);
        Show(m_reminderCheck, true);
        // Must be read after the button has moved. A bottom of 101 at 96 dpi puts the heading at
        // 128 and the check box at 148.
        const int setupBottom = RectOf(m_setupButton).bottom;
        moveKeepingSize(m_reminderHeading, scale(177), setupBottom + scale(27));
        moveKeepingSize(m_reminderCheck, scale(174), setupBottom + scale(47));
        Enable(m_reminderHeading, true);
        Enable(m_reminderCheck, true);
    }
    // Repaints the page with its background, so that moved or hidden controls leave no traces.
    if (IsValid())
        ::InvalidateRect(GetHWND(), nullptr, TRUE);
}

void CMeetingAccountTab::ApplyChanges() {
    if (!m_bAdded || !m_bDirty || !m_bCreated)
        return;
    if (m_reminderCheck.isValid()) {
        const bool on = m_reminderCheck->SendMessage(BM_GETCHECK) == BST_CHECKED;
        CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
        // Writes only on a real difference, so pressing OK on an untouched page leaves the user
        // setting alone.
        if (on != provider->getMeetingReminderFlag())
            provider->setUserSetting(kReminderKey, on ? kReminderEnable : kReminderDisable);
    }
    m_bDirty = false;
}

void CMeetingAccountTab::DestroyTab() {
    if (!m_bAdded)
        return;
    // The account dialog runs modally over this page, so it is closed before the page's window is
    // destroyed.
    if (CMeetingAccountDlg::s_pInstance)
        CMeetingAccountDlg::s_pInstance->CloseDialog();
    m_meetNowLink.m_hWin.reset();
    if (IsValid())
        DestroyWindow();
    m_hWin.reset();
    if (EnsureOptionsWindow())
        m_pOptionsWindow->removeTab(m_bstrTabId);
    ForgetControls();
    // With the flags cleared, AddTab can register the tab afresh.
    m_bCreated = false;
    m_bDirty = false;
    m_bAdded = false;
}

void CMeetingAccountTab::OnBtnSetupAccount() {
    // The handle is saved because the dialog's message loop may let DestroyTab run before DoModal
    // returns; the focus goes back only if that window still exists.
    const HWND page = GetHWND();
    CMeetingAccountDlg::GetInstance()->DoModal(page);
    if (::IsWindow(page))
        ::SetFocus(page);
}

void CMeetingAccountTab::OnMeetNowOptionsLink(WORD code) {
    // Code 0 also comes from the Enter key case in ProcessWindowMessage; codes other than 0 and 2
    // are ignored.
    if ((code == 0 || code == 2) && m_pOwner)
        m_pOwner->ShowMeetNowOptions();
}

// Exactly 1 enables the buttons and any other value disables them. The summary is rebuilt as well,
// since the account may have changed along with the service.
void CMeetingAccountTab::EnableAccountButtons(int enable) {
    if (!IsValid() || !m_editButton.isValid())
        return;
    Enable(m_editButton, enable == 1);
    Enable(m_setupButton, enable == 1);
    UpdateAccountSummary();
}

void CMeetingAccountTab::OnSetMeetingAccount(bool, std::shared_ptr<RQFSolvane::MeetingAccount>, int,
                                             const std::string&) {
    // The arguments are not used: success or failure, the page is refreshed from what the
    // controller reports now.
    if (IsValid() && m_pOwner)
        EnableAccountButtons(m_pOwner->IsMeetingAccountServiceAvailable() ? 1 : 0);
}
