// What the user does on the Meetings tab: the meeting menu's questions, the J and W shortcuts, the context menu, the
// Tab key, the settings links and the attendee dialogs.
#include "CalendarIntegrationController.h"
#include "CalendarOptionTab.h"
#include "MeetingAccountController.h"
#include "MeetingAccountTab.h"
#include "MeetingInviteReminder.h"
#include "MeetingMenu.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingPanel.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "StringHelper.h"

// Turns window messages, menu queries and shortcut hits into actions on the selected meeting, the
// options pages and the two attendee dialogs. ProcessCommandMessage dispatches the window
// messages, while the menu and the shortcut listener call their handlers directly. Most actions
// read the selection from m_meetingView and check account state through CMeetingMgr, then go out
// through m_pUIObserver or the manager. The shortcut ids kept at registration are what a later key
// press is matched against, so registration has to come first. The attendee dialogs are built on
// demand and reused until their window is gone.
extern HINSTANCE g_hInstance;

namespace {
constexpr int kJoinShortcut = 0;
constexpr int kMeetNowShortcut = 1;
constexpr int kMeetingsSettingsLink = 50325;
constexpr int kCalendarSettingsLink = 50335;
constexpr int kRefreshButton = 20027;
constexpr int kMeetNowButton = 20079;

// The host's options window, asked of the runtime the first time a page needs it.
void ShowOptionsPage(IKelvoOptionsWindow*& window, IPluginRuntime* runtime, BSTR pageId) {
    // The window parameter is a reference to the page's own pointer, so one successful query
    // serves later calls too. A failed query resets it to null, and the next click asks again.
    if (!window && runtime &&
        FAILED(runtime->QueryInterface(IID_IKelvoOptionsWindow, reinterpret_cast<void**>(&window))))
        window = nullptr;
    if (window)
        window->showTab(pageId);
}

// GetKeyState sets the high bit while a key is down; the low bit is only the toggle state, hence
// the mask.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The tab's buttons sit in its views, so they are looked for among all of the window's descendants.
HWND FindDescendant(HWND parent, int id) {
    // Depth first: a child is tested, then its whole subtree, then its next sibling. If an id
    // occurs twice, the first one met in that order wins.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            return child;
        if (HWND found = FindDescendant(child, id))
            return found;
    }
    return nullptr;
}
}  // namespace

bool CMeetingPanel::ProcessCommandMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& passOn) {
    passOn = false;
    switch (msg) {
    case WM_CONTEXTMENU:
        if (m_pMenu)
            OnContextMenu(lParam);
        // Reported as handled even without a menu, and passOn still lets the template see the
        // message.
        passOn = true;
        return true;
    case WM_KEYDOWN:
        if (wParam != VK_TAB)
            return false;
        OnTabKey();
        result = 0;
        passOn = true;
        return true;
    case WM_COMMAND:
        // Only the low word, the control id, is compared; the notification code in the high word
        // plays no part.
        if (LOWORD(wParam) == kMeetingsSettingsLink) {
            result = OnMeetingsSettingsLink();
            return true;
        }
        if (LOWORD(wParam) == kCalendarSettingsLink) {
            result = OnCalendarSettingsLink();
            return true;
        }
        return false;
    case WM_MEETING_SHOW_INVITE:
        ShowInviteDialog();
        result = 0;
        return true;
    case WM_MEETING_SHOW_REMIND:
    case WM_MEETING_REMIND_INFO:
        ShowRemindDialog(true);
        result = 0;
        return true;
    default:
        return false;
    }
}

// --- IMenuOwner ---

bool CMeetingPanel::IsVisible() { return m_hWnd && ::IsWindowVisible(m_hWnd); }

bool CMeetingPanel::CanRefreshMeeting() {
    if (!IsVisible())
        return false;
    if (IsMeetingListBlocked()) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::CanRefreshMeeting, return false because of site cert is invalid"));
        return false;
    }
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    // One ready source is enough: either the meeting account or the calendar can supply something
    // to refresh.
    return model->IsMeetingAccountReady() || model->IsCalendarReady();
}

bool CMeetingPanel::HasSelectedMeeting() {
    if (!IsVisible())
        return false;
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    if (!model->IsMeetingAccountReady() && !model->IsCalendarReady())
        return false;
    return m_meetingView.IsValid() && m_meetingView.GetSelectedMeeting() != nullptr;
}

void CMeetingPanel::RefreshMeeting() {
    PLUGIN_LOG(3, std::string("CMeetingPanel::RefreshMeeting "));
    if (m_pUIObserver)
        m_pUIObserver->RefreshMeeting();
}

void CMeetingPanel::ViewMeetingDetail() {
    if (!m_pUIObserver || !m_meetingView.IsValid())
        return;
    if (MeetingInfo* meeting = m_meetingView.GetSelectedMeeting())
        m_pUIObserver->ShowMeetingDetail(meeting->EventID);
}

void CMeetingPanel::GetSelectedMeetings(std::vector<MeetingInfo*>& meetings) {
    if (!m_meetingView.IsValid())
        return;
    // Appends at most one meeting and leaves what the caller's vector already holds; without a
    // selection nothing is added.
    if (MeetingInfo* meeting = m_meetingView.GetSelectedMeeting())
        meetings.push_back(meeting);
}

// --- shortcuts ---

void CMeetingPanel::RegisterShortcutKeys(HWND window) {
    pluginutils::ShortcutKeysListener& listener = pluginutils::ShortcutKeysListener::Instance();
    // The listener gets a weak reference, so a registration does not keep the panel alive.
    // shared_from_this needs the panel to be owned by a shared_ptr already, so this can't be
    // called from the constructor.
    std::weak_ptr<pluginutils::IShortcutKeysHandler> handler =
        std::static_pointer_cast<pluginutils::IShortcutKeysHandler>(shared_from_this());
    // 0x4A and 0x57 are the virtual-key codes of J and W. The returned ids are stored by kind for
    // OnShortcutKeyPressed and UnregisterShortcutKeys.
    m_shortcutIds[kJoinShortcut] = listener.RegisterShortcutKey(window, true, true, 1, 9, 0x4A, handler);
    m_shortcutIds[kMeetNowShortcut] = listener.RegisterShortcutKey(window, true, true, 1, 0x0D, 0x57, handler);
}

void CMeetingPanel::UnregisterShortcutKeys() {
    pluginutils::ShortcutKeysListener& listener = pluginutils::ShortcutKeysListener::Instance();
    for (int kind : {kJoinShortcut, kMeetNowShortcut}) {
        auto it = m_shortcutIds.find(kind);
        // Looked up with find because operator[] would insert id 0 for a kind that was not
        // registered, and that id would then be unregistered.
        if (it != m_shortcutIds.end())
            listener.UnRegisterShortcutKey(it->second);
    }
    m_shortcutIds.clear();
}

bool CMeetingPanel::OnShortcutKeyPressed(HWND, int id) {
    PLUGIN_LOG(3, std::string("CMeetingPanel::OnShortcutKeyPressed"));
    if (!IsVisible())
        return false;
    auto meetNow = m_shortcutIds.find(kMeetNowShortcut);
    auto join = m_shortcutIds.find(kJoinShortcut);
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    if (meetNow != m_shortcutIds.end() && id == meetNow->second) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::OnShortcutKeyPressed--StartInstantMeeting"));
        // The key counts as handled even when the account state or a missing observer prevents the
        // start; false is left for a hidden tab or an unknown id.
        if (model->GetMeetingAccountState() == 1 && m_pUIObserver)
            m_pUIObserver->StartInstantMeeting();
        return true;
    }
    if (join != m_shortcutIds.end() && id == join->second) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::OnShortcutKeyPressed--JoinMeeting"));
        if (model->GetMeetingAccountState() == 1 && m_pUIObserver) {
            MeetingInfo* meeting = m_meetingView.IsValid() ? m_meetingView.GetSelectedMeeting() : nullptr;
            // CanJoinMeeting answers false for null, so the dereference below needs no check of
            // its own.
            if (CanJoinMeeting(meeting)) {
                // The manager is given a pointer to this local copy, which lives only until the
                // call returns.
                const std::u16string eventId = meeting->EventID;
                model->JoinMeeting(&eventId);
            }
        }
        return true;
    }
    return false;
}

bool CMeetingPanel::CanJoinMeeting(const MeetingInfo* meeting) {
    if (!meeting || meeting->InProgress)
        return false;
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    SYSTEMTIME day{};
    model->GetSelectedDay(day);
    bool result = false;
    // Hosts get more room than invitees. For tomorrow's meeting of type 2, an invitee gets false,
    // a host with Status 0 gets false, and a host with Status 1 gets true.
    if (meeting->EventType == 1 || meeting->EventType == 2 || meeting->EventType == 3)
        result = meeting->IsHost ? (!IsAfterToday(day) || meeting->Status == 1) : IsToday(day);
    RQFSolvane::MeetingService* service = model->m_pMeetingService;
    // Can only raise the answer to true: a hosted meeting with Status 1 passes whatever its
    // EventType, provided the service is enabled.
    if (meeting->IsHost && meeting->Status == 1 && service && service->isMeetingServiceEnabled())
        result = true;
    return result;
}

// --- context menu, Tab and links ---

void CMeetingPanel::OnContextMenu(LPARAM lParam) {
    // m_pMenu is used below without a check; ProcessCommandMessage tests it before calling here.
    HWND list = m_meetingView.GetHWND();
    if (!list || !::IsWindow(list))
        return;
    // Opened by keyboard there is no mouse position to use, so the menu is centred on the selected
    // row, or on the list when nothing is selected. A row spanning 100 to 300 across and 40 to 80
    // down on screen puts it at (200, 60).
    if (KeyDown(VK_SHIFT) && KeyDown(VK_F10)) {
        RECT r{};
        QZ::CTVItem selected = m_meetingView.GetSelectedItem();
        HWND tree = m_meetingView.m_tree.GetHWND();
        if (!selected.IsEmpty() && tree) {
            r = selected.GetItemRect();
            ::MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&r), 2);
        } else {
            ::GetWindowRect(list, &r);
        }
        m_pMenu->ShowPopupMenu(m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return;
    }
    // The casts keep the sign, since monitors left of or above the primary one have negative
    // coordinates: a low word of 0xFFF6 becomes -10, not 65526.
    const POINT screen{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    // The list's rectangle is brought into the panel's client coordinates to match the point. A
    // click outside the list opens no menu, and ShowPopupMenu still gets screen coordinates.
    RECT r{};
    ::GetWindowRect(list, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (::PtInRect(&r, client))
        m_pMenu->ShowPopupMenu(m_hWnd, screen.x, screen.y);
}

void CMeetingPanel::OnTabKey() {
    // Focus is about to leave the button next to the list in the direction of travel: Refresh
    // going forward, Meet Now going back with Shift. EnsureSelection runs before the template sees
    // the key.
    const int id = KeyDown(VK_SHIFT) ? kMeetNowButton : kRefreshButton;
    HWND control = FindDescendant(m_hWnd, id);
    if (control && ::GetFocus() == control && m_meetingView.IsValid())
        m_meetingView.EnsureSelection();
}

LRESULT CMeetingPanel::OnMeetingsSettingsLink() {
    CMeetingAccountController* controller = CMeetingAccountController::GetInstance();
    CMeetingAccountTab* page = controller->GetAccountTab();
    if (page)
        ShowOptionsPage(page->m_pOptionsWindow, controller->m_pRuntime, page->m_bstrTabId);
    return 0;
}

LRESULT CMeetingPanel::OnCalendarSettingsLink() {
    CCalendarIntegrationController* controller = CCalendarIntegrationController::GetInstance();
    CCalendarOptionTab* page = controller->GetOptionTab();
    if (page)
        ShowOptionsPage(page->m_pOptionsWindow, page->m_ppRuntime ? *page->m_ppRuntime : nullptr, page->m_bstrTabId);
    return 0;
}

// --- the attendee dialogs ---

void CMeetingPanel::ShowDialog(CMeetingInviteReminder*& dialog, bool remind) {
    // The object can outlive its window. Such a leftover is deleted and rebuilt; dialog refers to
    // the panel's member, so the member is updated as well.
    if (dialog && !::IsWindow(dialog->m_hWnd)) {
        delete dialog;
        dialog = nullptr;
    }
    if (!dialog) {
        dialog = new CMeetingInviteReminder(remind);
        dialog->SetRuntime(m_pRuntime);
        // On failure the object stays in the member, and the window check at the top replaces it
        // on the next call.
        if (!dialog->Create())
            return;
        ::ShowWindow(dialog->m_hWnd, SW_SHOW);
    }
    // Runs for a reused dialog too, so it does not reopen with the content of its last showing.
    dialog->RefreshContent();
    ::ShowWindow(dialog->m_hWnd, SW_RESTORE);
    dialog->CenterOverOwner();
    ::SetActiveWindow(dialog->m_hWnd);
}

void CMeetingPanel::ShowInviteDialog() { ShowDialog(m_pInviteDlg, false); }

void CMeetingPanel::ShowRemindDialog(bool enable) {
    ShowDialog(m_pRemindDlg, true);
    // ShowDialog leaves the member non-null even when creating the window fails, which is why it
    // is dereferenced unchecked.
    m_pRemindDlg->EnableControls(enable);
}

void CMeetingPanel::DestroyDialogs() {
    // Iterates over the members' addresses so that each can be set to null, making a second call
    // harmless. The window is destroyed before the object that serves it.
    for (CMeetingInviteReminder** dialog : {&m_pInviteDlg, &m_pRemindDlg}) {
        if (!*dialog)
            continue;
        if (::IsWindow((*dialog)->m_hWnd))
            ::DestroyWindow((*dialog)->m_hWnd);
        delete *dialog;
        *dialog = nullptr;
    }
}

void CMeetingPanel::HideDialogs() {
    // Objects and windows are kept, so the next ShowDialog finds them and shows them again instead
    // of building new ones.
    for (CMeetingInviteReminder* dialog : {m_pInviteDlg, m_pRemindDlg})
        if (dialog && ::IsWindow(dialog->m_hWnd))
            ::ShowWindow(dialog->m_hWnd, SW_HIDE);
}

int CMeetingPanel::OnSearchResult(int searchControlId, KelvoSelectionContextPtr context) {
    PLUGIN_LOG(3, "CMeetingPanel::OnSearchResult control: " + std::to_string(searchControlId));
    int answer = 0;
    // A dialog hidden by HideDialogs still has a window, so visibility is tested as well. The two
    // checks are independent: with both dialogs on screen, each receives the pick.
    if (m_pInviteDlg && ::IsWindow(m_pInviteDlg->m_hWnd) && ::IsWindowVisible(m_pInviteDlg->m_hWnd))
        m_pInviteDlg->OnSearchResult(searchControlId, context);
    if (m_pRemindDlg && ::IsWindow(m_pRemindDlg->m_hWnd) && ::IsWindowVisible(m_pRemindDlg->m_hWnd))
        answer = m_pRemindDlg->OnSearchResult(searchControlId, context);
    return answer;
}
