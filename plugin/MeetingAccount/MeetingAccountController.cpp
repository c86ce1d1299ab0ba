/*
 * Passes account requests to the framework's service and spreads its answers to the dialog, the
 * options page and the plugin's notices. loggedIn comes first: it makes the hidden window for the
 * sign-on proxy, fetches the service and lets the dialog build its states; until then the wrappers
 * give fixed fallback answers. Uninitialize undoes this and leaves the handles empty, so a later
 * loggedIn starts afresh. The feedback record is a separate list under its own lock, which
 * OnSetMeetingAccount fills on failure and which success, deletion or sign-out empties again.
 */
#include "MeetingAccountController.h"

#include "KelvoServiceProvider.h"
#include "MeetingAccountDlg.h"
#include "MeetingAccountGroups.h"
#include "MeetingAccountTab.h"
#include "MeetingPluginDlgMgr.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"

extern HINSTANCE g_hInstance;

#define ACCOUNT_LOG(level, text) PluginLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, std::string(text))

namespace {
const WCHAR kSSOWindowName[] = u"SSODlg";

LRESULT CALLBACK SSOWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE)
        ::ShowWindow(hwnd, SW_HIDE);
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

CMeetingAccountController* CMeetingAccountController::GetInstance() {
    // Held through a pointer that is never deleted, so no destructor runs at process exit, when
    // other modules may already be gone.
    static CMeetingAccountController* const s_instance = new CMeetingAccountController();  // thread-safe once
    return s_instance;
}

void CMeetingAccountController::Initialize() {
    if (m_pRuntime)
        ACCOUNT_LOG(5, "Meeting Account Controller has be initialize.");
}

void CMeetingAccountController::InitMeetingAccountService() {
    m_spMeetingAccountService = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
}

void CMeetingAccountController::loggedIn() {
    // The window and its class are made once and serve later sign-ins too; loggedOut keeps the
    // handle, and Uninitialize sets it back to null. If creation fails the handle stays null and
    // the next sign-in tries again.
    if (!m_hSSOWnd) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &SSOWndProc;
        wc.hInstance = g_hInstance;
        wc.lpszClassName = kSSOWindowName;
        ::RegisterClassExW(&wc);
        // HWND_MESSAGE makes it a message-only window: it has no place on screen and just receives
        // messages for the sign-on proxy.
        m_hSSOWnd = ::CreateWindowExW(0, kSSOWindowName, kSSOWindowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      g_hInstance, nullptr);
        m_ssoProxy.InitialSSOProxy(m_hSSOWnd);
    }
    InitMeetingAccountService();
    CMeetingAccountDlg::GetInstance()->loggedIn();
}

void CMeetingAccountController::loggedOut() {
    // The dialog ends as Cancel would, before a later sign-in replaces its states.
    if (CMeetingAccountDlg::s_pInstance)
        CMeetingAccountDlg::s_pInstance->CloseDialog();
    if (m_hSSOWnd)
        ::SendMessageW(m_hSSOWnd, WM_QUIT, 0, 0);
    CMeetingAccountFeedbackRecord::GetInstance()->Clear();
}

// The window procedure and the sink live in this module: before it is unloaded the library drops any pending request
// and the window goes with its class, so nothing can call into code that is no longer mapped.
void CMeetingAccountController::Uninitialize() {
    // The function pointer is used only while the sign-on module is loaded; if no sign-on was ever
    // started there is nothing to cancel.
    if (CQVSSOProxy::s_hSSOModule && CQVSSOProxy::s_pfnSSOCancel)
        CQVSSOProxy::s_pfnSSOCancel(&m_ssoProxy, 1);
    if (m_hSSOWnd) {
        if (::IsWindow(m_hSSOWnd))
            ::DestroyWindow(m_hSSOWnd);
        ::UnregisterClassW(kSSOWindowName, g_hInstance);
    }
    m_hSSOWnd = nullptr;
    m_ssoProxy.m_hSSOHandle = nullptr;
    // The framework may go while the module stays loaded: nothing of it is kept for a later load.
    m_spMeetingAccountService.reset();
    // The list entries carry framework account objects, so they are let go together with the
    // service.
    MeetingAccountList().clear();
}

CMeetingAccountTab* CMeetingAccountController::GetAccountTab() {
    if (!m_pMeetingAccountTab)
        m_pMeetingAccountTab = new CMeetingAccountTab(this);
    return m_pMeetingAccountTab;
}

// ---- wrappers of the meeting-account service ----

bool CMeetingAccountController::IsMeetingAccountServiceAvailable() {
    return m_spMeetingAccountService && m_spMeetingAccountService->isAvailable();
}

int CMeetingAccountController::GetMeetingAccountCount() {
    return m_spMeetingAccountService ? m_spMeetingAccountService->getMeetingAccountCount() : 0;
}

bool CMeetingAccountController::IsAccountReady() {
    return m_spMeetingAccountService && m_spMeetingAccountService->isAccountReady();
}

// The index goes to the service as given, with no range test here; GetMeetingAccountCount gives
// the bound.
std::shared_ptr<RQFSolvane::MeetingAccount> CMeetingAccountController::GetMeetingAccount(int index) {
    if (!m_spMeetingAccountService)
        return nullptr;
    return m_spMeetingAccountService->getMeetingAccount(index);
}

std::shared_ptr<RQFSolvane::MeetingAccount> CMeetingAccountController::GetDefaultMeetingAccount() {
    if (!m_spMeetingAccountService)
        return nullptr;
    return m_spMeetingAccountService->getDefaultMeetingAccount();
}

void CMeetingAccountController::DeleteMeetingAccount(std::string site) {
    // The stored error goes at once, without waiting for OnDelMeetingAccount and even when there
    // is no service. Records are keyed by the wide form of the site, hence the conversion.
    CMeetingAccountFeedbackRecord::GetInstance()->RemoveRecord(kelvoutils::toWideString(site));
    if (m_spMeetingAccountService)
        m_spMeetingAccountService->deleteMeetingAccount(site);
}

void CMeetingAccountController::SetMeetingAccount(std::string site, std::string userName,
                                                  std::shared_ptr<rqf::SecureString>& password) {
    if (m_spMeetingAccountService)
        m_spMeetingAccountService->setMeetingAccount(site, userName, password);
}

void CMeetingAccountController::SetSSOTicket(std::string site, std::string userName, const std::string& ticket,
                                             unsigned long timeToLive) {
    if (m_spMeetingAccountService)
        m_spMeetingAccountService->setSSOTicket(site, userName, ticket, timeToLive);
}

int CMeetingAccountController::IsSSOSite(std::string site) {
    // Without a service the answer is 2 rather than 0, so a missing service is not mistaken for a
    // site known to need no SSO.
    if (!m_spMeetingAccountService)
        return 2;
    return m_spMeetingAccountService->isSSOSite(site);
}

bool CMeetingAccountController::CheckSSOSite(std::string site) {
    if (!m_spMeetingAccountService)
        return false;
    m_spMeetingAccountService->checkSSOSite(site);
    // True says just that the question was put; the verdict arrives later through OnIsSSOSite.
    return true;
}

void CMeetingAccountController::ShowMeetNowOptions() {
    if (auto session = CKelvoServiceProvider::getInstance()->getMeetingSessionService())
        session->showMeetNowOptions();
}

// ---- the framework's answers ----

void CMeetingAccountController::OnSetMeetingAccount(bool success, std::string site,
                                                    std::shared_ptr<RQFSolvane::MeetingAccount> account) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnSetMeetingAccount success: " + std::to_string(success) +
                       " site: " + site + " account: " + (account ? "1" : "0"));
    CMeetingAccountDlg::GetInstance()->RefreshAccountList();
    GetAccountTab()->EnableAccountButtons(success);

    int code = 0;
    std::string text;
    // Without a service the code stays 0 and the text empty. Both are read once, so the record,
    // the dialog and the options page work from the same values.
    if (m_spMeetingAccountService) {
        code = m_spMeetingAccountService->getLastErrorCode();
        text = m_spMeetingAccountService->getLastErrorText();
    }
    // A site has at most one record: failing with code 7 and then with 9 leaves a single entry
    // holding 9, and a later success removes it.
    const std::u16string wideSite = kelvoutils::toWideString(site);
    if (success)
        CMeetingAccountFeedbackRecord::GetInstance()->RemoveRecord(wideSite);
    else
        CMeetingAccountFeedbackRecord::GetInstance()->SetRecord(wideSite, code);

    // Every answer reaches the dialog's state, so it never waits for one that came.
    CMeetingAccountDlg::GetInstance()->OnSetMeetingAccount(success, account, code, text, site);
    // The options page hears of the answer only when it comes with an account, while the dialog is
    // told in either case.
    if (account)
        GetAccountTab()->OnSetMeetingAccount(success, account, code, text);
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
}

void CMeetingAccountController::OnIsSSOSite(std::string site, int state) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnIsSSOSite site: " + site + " state: " + std::to_string(state));
    CMeetingAccountDlg* dialog = CMeetingAccountDlg::GetInstance();
    // Only state 1 counts as SSO; 0 and 2 both reach the dialog as false. With no current state
    // there is nobody to take the answer and it is dropped.
    if (dialog->HasCurrentStatus())
        dialog->OnIsSSOSite(state == 1, site);
}

void CMeetingAccountController::OnDelMeetingAccount(std::string site) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnDelMeetingAccount site: " + site);
    GetAccountTab()->UpdateAccountSummary();
    CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false);
}

bool CMeetingAccountController::SignInBySSO(std::u16string siteUrl) {
    ACCOUNT_LOG(3, "CMeetingAccountController::SignInBySSO site: " + WStringToString(siteUrl));
    m_ssoProxy.InitSSOLibrary();
    // Cancelling comes before the new URL is stored: the earlier request was given a raw pointer
    // into m_strSiteURL, and the assignment may move that buffer. For the same reason the URL
    // lives in the proxy and not in the parameter, which ends with this call.
    if (CQVSSOProxy::s_pfnSSOCancel)
        CQVSSOProxy::s_pfnSSOCancel(&m_ssoProxy, 1);
    m_ssoProxy.m_strSiteURL = siteUrl;
    // By now the earlier request is cancelled and the URL replaced, so a false result does not
    // leave the previous sign-on running.
    if (!CQVSSOProxy::s_pfnGetSSOTicket)
        return false;
    CQVSSOProxy::s_pfnGetSSOTicket(&m_ssoProxy, m_ssoProxy.m_hSSOHandle, m_ssoProxy.m_strSiteURL.c_str(), 0, 1, 0);
    return true;
}

// ---- feedback record ----

CMeetingAccountFeedbackRecord* CMeetingAccountFeedbackRecord::GetInstance() {
    static CMeetingAccountFeedbackRecord* const s_instance = new CMeetingAccountFeedbackRecord();  // thread-safe once
    return s_instance;
}

CMeetingAccountFeedbackRecord::CMeetingAccountFeedbackRecord() {
    if (CMeetingAccountController::GetInstance()->m_pRuntime)
        ACCOUNT_LOG(3, "CMeetingAccountFeedbackRecord contruct");
    ::InitializeCriticalSection(&m_lock);
}

CMeetingAccountFeedbackRecord::~CMeetingAccountFeedbackRecord() { ::DeleteCriticalSection(&m_lock); }

namespace {
// Holds the section for the length of a scope, so the early returns in SetRecord and GetRecord
// release it as well.
struct SectionLock {
    explicit SectionLock(CRITICAL_SECTION& section) : m_section(section) { ::EnterCriticalSection(&m_section); }
    ~SectionLock() { ::LeaveCriticalSection(&m_section); }
    CRITICAL_SECTION& m_section;
};
}  // namespace

void CMeetingAccountFeedbackRecord::SetRecord(const std::u16string& site, int code) {
    SectionLock lock(m_lock);
    // A known site is updated in place and keeps its position. Setting A to 5, B to 7 and then A
    // to 9 leaves A in front with 9, so GetFirstSite still answers A.
    for (Entry& entry : m_records) {
        if (entry.m_strSite == site) {
            entry.m_nErrorCode = code;
            return;
        }
    }
    m_records.push_back({code, site});
}

// When the site has no record, code keeps the value the caller put in it.
bool CMeetingAccountFeedbackRecord::GetRecord(const std::u16string& site, int& code) {
    SectionLock lock(m_lock);
    for (const Entry& entry : m_records) {
        if (entry.m_strSite == site) {
            code = entry.m_nErrorCode;
            return true;
        }
    }
    return false;
}

// Returns a copy made under the lock, so it stays valid if the entry is removed afterwards.
// GetCount locks separately: a count above zero does not promise that this still finds a site.
std::u16string CMeetingAccountFeedbackRecord::GetFirstSite() {
    SectionLock lock(m_lock);
    return m_records.empty() ? std::u16string() : m_records.front().m_strSite;
}

void CMeetingAccountFeedbackRecord::RemoveRecord(const std::u16string& site) {
    SectionLock lock(m_lock);
    m_records.remove_if([&](const Entry& entry) { return entry.m_strSite == site; });
}

size_t CMeetingAccountFeedbackRecord::GetCount() {
    SectionLock lock(m_lock);
    return m_records.size();
}

void CMeetingAccountFeedbackRecord::Clear() {
    SectionLock lock(m_lock);
    m_records.clear();
}
