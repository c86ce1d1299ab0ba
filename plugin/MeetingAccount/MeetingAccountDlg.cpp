#include "MeetingAccountDlg.h"

#include "PluginLog.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kDialogLayout = 31014;
}

CMeetingAccountDlg* CMeetingAccountDlg::s_pInstance = nullptr;

CMeetingAccountDlg* CMeetingAccountDlg::GetInstance() {
    if (!s_pInstance)
        s_pInstance = new CMeetingAccountDlg();
    return s_pInstance;
}

CMeetingAccountDlg::CMeetingAccountDlg() = default;

CMeetingAccountDlg::~CMeetingAccountDlg() { CloseDialog(); }

int CMeetingAccountDlg::DoModal(HWND parent) {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetFocus(m_hWnd);
        return 0;
    }
    HWND created = nullptr;
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &created, nullptr, this, g_hInstance, kDialogLayout, parent, 0, 0);
    if (!created) {
        PLUGIN_LOG(1, std::string("CMeetingAccountDlg::DoModal, the dialog layout is missing"));
        return 1;
    }
    m_hWnd = created;
    QZ::CTklWindowHelper::DoDialogBox(created, parent, 0);
    return 1;
}

void CMeetingAccountDlg::CloseDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        QZ::CTklWindowHelper::EndDialog(m_hWnd, IDCANCEL);
}

void CMeetingAccountDlg::OnLoggedIn() { PLUGIN_LOG(3, std::string("CMeetingAccountDlg::OnLoggedIn")); }

void CMeetingAccountDlg::loggedIn() { OnLoggedIn(); }

void CMeetingAccountDlg::RefreshAccountList() {}

void CMeetingAccountDlg::OnSetMeetingAccount(bool, std::shared_ptr<RQFSolvane::MeetingAccount>, int, const std::string&) {
}

bool CMeetingAccountDlg::HasCurrentStatus() const { return false; }

void CMeetingAccountDlg::OnIsSSOSite(bool, const std::string&) {}
