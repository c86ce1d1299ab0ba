#include "MeetingPanel.h"

#include "MeetingObserver.h"
#include "MeetingTimer.h"
#include "PluginLog.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kPanelLayout = 20030;
std::shared_ptr<CMeetingPanel> s_panel;
}  // namespace

std::shared_ptr<CMeetingPanel> CMeetingPanel::GetInstance() {
    if (!s_panel)
        s_panel = std::make_shared<CMeetingPanel>();
    return s_panel;
}

void CMeetingPanel::ReleaseInstance() { s_panel.reset(); }

CMeetingPanel::CMeetingPanel() = default;

CMeetingPanel::~CMeetingPanel() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

bool CMeetingPanel::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    if (msg == WM_TIMER && m_pTimer) {
        m_pTimer->OnTimer(wParam);
        result = 0;
        return true;
    }
    if (msg == WM_MEETING_SHOW_ACCOUNT_DLG) {
        result = OnShowMeetingAccountDlg();
        return true;
    }
    return CTklDialogImpl<CMeetingPanel>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

void CMeetingPanel::SetSink(IObserver* sink) {
    if (!sink)
        return;
    m_pSink = sink;
    int type = 0;
    void* face = nullptr;
    sink->GetObserver(type, &face);
    m_pUIObserver = static_cast<IUIObserver*>(face);
    type = 1;
    face = nullptr;
    sink->GetObserver(type, &face);
    m_pMeetingObserver = static_cast<IMeetingObserver*>(face);
}

void CMeetingPanel::ClearSink() {
    m_pSink = nullptr;
    m_pUIObserver = nullptr;
    m_pMeetingObserver = nullptr;
}

bool CMeetingPanel::Create(HWND parent) {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    if (m_hWnd && ::IsWindow(m_hWnd))
        return false;
    m_hWnd = nullptr;
    HWND created = nullptr;
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &created, nullptr, this, g_hInstance, kPanelLayout, parent, 0, 0);
    if (created)
        m_hWnd = created;
    return created != nullptr;
}

// Without the tab's meeting tree there is no row to lay out.
void CMeetingPanel::UpdateMeetingItem(MeetingInfo*) {}

// The invite and remind dialogs come with the tab's commands; none is open before.
int CMeetingPanel::OnSearchResult(int searchControlId, KelvoSelectionContextPtr) {
    PLUGIN_LOG(3, "CMeetingPanel::OnSearchResult control: " + std::to_string(searchControlId));
    return 0;
}

bool CMeetingPanel::IsVisible() { return m_hWnd && ::IsWindowVisible(m_hWnd); }

// The meeting list and its selection come with the tab's rows; until then nothing is selected or refreshable.
bool CMeetingPanel::CanRefreshMeeting() { return false; }

bool CMeetingPanel::HasSelectedMeeting() { return false; }

void CMeetingPanel::RefreshMeeting() {
    PLUGIN_LOG(3, std::string("CMeetingPanel::RefreshMeeting "));
    if (m_pUIObserver)
        m_pUIObserver->RefreshMeeting();
}

void CMeetingPanel::ViewMeetingDetail() {}

void CMeetingPanel::GetSelectedMeetings(std::vector<MeetingInfo*>&) {}

void CMeetingPanel::ShowRemindDialog(bool enable) {
    PLUGIN_LOG(3, "CMeetingPanel::ShowRemindDialog enable: " + std::to_string(enable) + ", no remind dialog yet");
}
