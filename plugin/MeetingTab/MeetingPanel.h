// The Meetings tab's dialog: one per process, created when the host first creates the tab's window.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <windows.h>

#include "ActionView.h"
#include "CalendarView.h"
#include "KelvoHost.h"
#include "MeetingMenu.h"
#include "MeetingView.h"
#include "MsgView.h"
#include "ShortcutKeysListener.h"
#include "TklWindowImpl.h"

struct MeetingInfo;
struct ImCmdInfo;
class CMeetingMenu;
class IMeetingTimer;
class IObserver;
class IUIObserver;
class IMeetingObserver;
class CMeetingInviteReminder;

class CMeetingPanel : public QZ::CTklDialogImpl<CMeetingPanel>,
                      public IMenuOwner,
                      public pluginutils::IShortcutKeysHandler,
                      public std::enable_shared_from_this<CMeetingPanel> {
public:
    // Created on first use.
    static std::shared_ptr<CMeetingPanel> GetInstance();
    // Forgets the process-wide panel (unload); holders keep theirs.
    static void ReleaseInstance();
    // The panel when one was made; never makes one.
    static std::shared_ptr<CMeetingPanel> ExistingInstance();

    CMeetingPanel();
    ~CMeetingPanel() override;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // Ignored when null; takes the sink's IUIObserver and IMeetingObserver faces.
    void SetSink(IObserver* sink);
    // Clears the sink and both of its faces.
    void ClearSink();
    void SetMenu(CMeetingMenu* menu) { m_pMenu = menu; }
    void SetTimer(IMeetingTimer* timer) { m_pTimer = timer; }
    void SetRuntime(IPluginRuntime* runtime) { m_pRuntime = runtime; }

    // Destroys the window it has, then creates a new one as a child of parent; true when one was created.
    bool Create(HWND parent);

    // Lays the meeting's row out again, making it when the tree has none; nothing without the tree.
    void UpdateMeetingItem(MeetingInfo* meeting);
    // An attendee reminder or invitation another user sent as an instant-message command; other codes are ignored.
    void OnMeetingAlertMessage(const ImCmdInfo& command);
    // WM_MEETING_SHOW_ACCOUNT_DLG: the account dialog runs over the tab; answers the account state afterwards.
    int OnShowMeetingAccountDlg();
    // A pick in the host's search area, for the invite and remind dialogs; 0 while neither is open.
    int OnSearchResult(int searchControlId, KelvoSelectionContextPtr context);

    // IMenuOwner
    bool IsVisible() override;
    bool CanRefreshMeeting() override;
    bool HasSelectedMeeting() override;
    void RefreshMeeting() override;
    void ViewMeetingDetail() override;
    void GetSelectedMeetings(std::vector<MeetingInfo*>& meetings) override;
    void ShowRemindDialog(bool enable) override;

    // pluginutils::IShortcutKeysHandler: J joins or starts the selected meeting, W starts Meet Now.
    bool OnShortcutKeyPressed(HWND window, int id) override;

    // The tab's commands (MeetingPanelCommands.cpp).
    bool CanJoinMeeting(const MeetingInfo* meeting);
    void RegisterShortcutKeys(HWND window);
    void UnregisterShortcutKeys();
    void OnContextMenu(LPARAM lParam);
    void OnTabKey();
    LRESULT OnMeetingsSettingsLink();
    LRESULT OnCalendarSettingsLink();
    void ShowInviteDialog();
    void DestroyDialogs();
    // Sign-out takes the attendee dialogs off screen; they come back only when opened again.
    void HideDialogs();
    CMeetingInviteReminder* GetInviteDialog() const { return m_pInviteDlg; }
    CMeetingInviteReminder* GetRemindDialog() const { return m_pRemindDlg; }

    IObserver* GetSink() const { return m_pSink; }
    IUIObserver* GetUIObserver() const { return m_pUIObserver; }
    IMeetingObserver* GetMeetingObserver() const { return m_pMeetingObserver; }
    CMeetingMenu* GetMenu() const { return m_pMenu; }
    IMeetingTimer* GetTimer() const { return m_pTimer; }
    IPluginRuntime* GetRuntime() const { return m_pRuntime; }

    // The tab's views, for the host's drawing and the tab's commands.
    CCalendarView& GetCalendarView() { return m_calendarView; }
    CMsgView& GetMsgView() { return m_msgView; }
    CMeetingView& GetMeetingView() { return m_meetingView; }
    CActionView& GetActionView() { return m_actionView; }
    int GetListState() const { return m_nListState; }
    int GetOnlineAccountState() const { return m_nOnlineAccountState; }

    // Tab window messages.
    LRESULT OnInitDialog();
    void OnDestroy();
    void OnDayChanged();
    void OnMeetingList();
    void OnRefreshMeeting();
    void OnSelectNextMeeting(WPARAM wParam);
    void OnMeetingStatusChanged();
    void OnMeetingInProgress(const WCHAR* eventId, bool inProgress);
    void OnInitOutlookFailed();
    void OnInitMeetingResult(WPARAM code);
    void OnOnlineAccountReady();
    void OnOnlineAccountNotReady();

    void InitViews();
    void UpdateLayout();
    void UpdateViewVisibility();
    void UpdateMessage();
    void ShowLoading();
    void ShowMessage(const std::u16string& text, bool spinner);
    void ListMeeting();
    void DoRefreshMeeting();
    bool IsMeetingListBlocked();
    void ShowHostMessage(const std::u16string& title, const std::u16string& heading, const std::u16string& text);

private:
    // The messages of the tab's commands; false for any other message. passOn: the template sees it too.
    bool ProcessCommandMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, bool& passOn);
    void ShowDialog(CMeetingInviteReminder*& dialog, bool remind);

    bool IsCertificateState() const { return m_nListState >= 2 && m_nListState <= 4; }
    bool IsMeetingServiceEnabled();
    void TakeShownDay();
    void UpdateMeetNowButton();
    void StopSpinner();

    IPluginRuntime* m_pRuntime = nullptr;
    CMeetingMenu* m_pMenu = nullptr;
    IMeetingTimer* m_pTimer = nullptr;
    IObserver* m_pSink = nullptr;
    IUIObserver* m_pUIObserver = nullptr;
    IMeetingObserver* m_pMeetingObserver = nullptr;
    IKelvoMessageBox* m_pMessageBox = nullptr;  // owned reference
    CCalendarView m_calendarView;
    CMsgView m_msgView;
    CMeetingView m_meetingView;
    CActionView m_actionView;
    SYSTEMTIME m_stShownDay{};
    bool m_bResultArrived = false;
    // The last list or refresh request failed: the day is not shown as empty.
    bool m_bListFailed = false;
    int m_nListState = -1;
    int m_nOnlineAccountState = -1;
    // Shortcut ids by kind: 0 join, 1 Meet Now.
    std::map<int, int> m_shortcutIds;
    CMeetingInviteReminder* m_pInviteDlg = nullptr;  // owned
    CMeetingInviteReminder* m_pRemindDlg = nullptr;  // owned
};
