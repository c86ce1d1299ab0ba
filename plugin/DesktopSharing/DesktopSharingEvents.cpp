// The framework's screen-share events and the dialogs they open and close.
#include "DSDialogs.h"
#include "DesktopSharingController.h"
#include "KelvoHostObjects.h"
#include "MINotificationManager.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "PluginLog.h"
#include "SolvaneServices.h"
#include "UIThreadHandOver.h"

// The text is dropped while m_pRuntime is null. The macro names that member directly, so it works
// only inside the controller's own methods.
#define DS_LOG(text)                                         \
    do {                                                     \
        if (m_pRuntime) PLUGIN_LOG(3, std::string(text));    \
    } while (0)

namespace {

void NotifyAll(bool forcedOff) { CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(forcedOff); }

}  // namespace

// ---- dialog control ----

// A press while the reminder is up asks again, for the chat that was pressed last.
void CDesktopSharingController::PopupReminderDialog() {
    // An existing window skips the creation, so a second press goes on to the new peer and the
    // show instead of returning here.
    if (!HasDSWindow(m_pReminderDlg) && !CreateDSDialogOnce(m_pReminderDlg, kDSReminderLayout))
        return;
    // Set at each press and not just at creation, because m_strChatPeer may have changed while the
    // dialog was open.
    m_pReminderDlg->m_strPeer = m_strChatPeer;
    m_pReminderDlg->ShowWindow(SW_SHOW);
}

void CDesktopSharingController::PopupWaitingDialog() {
    DS_LOG("Enter CDesktopSharingController::PopupWaitingDialog()");
    if (CreateDSDialogOnce(m_pStartingDlg, kDSStartingLayout))
        m_pStartingDlg->ShowWindow(SW_SHOW);
}

void CDesktopSharingController::CloseWaitingDialog() {
    DS_LOG("Enter CDesktopSharingController::CloseWaitingDialog()");
    // Callers need not know whether the wait is up: without a window this does nothing.
    if (HasDSWindow(m_pStartingDlg))
        m_pStartingDlg->DestroyWindow();
}

void CDesktopSharingController::PopupWarningDialog(int errorCode) {
    DS_LOG("Enter CDesktopSharingController::PopupWarningDialog()");
    CMeetingPluginDialogMgr* dialogs = CMeetingPluginDialogMgr::GetInstance();
    // When the manager reports that an existing dialog took the update, no second warning is
    // created.
    if (dialogs->UpdateExistingDialog(0, std::string()))
        return;
    auto* warning = new (std::nothrow) QZ::CRefWindow<CDSWarningDlg>();
    if (!warning)
        return;
    // This is the method's own reference. A failed creation gives it back with Release; on success
    // the pointer goes to the dialog manager and is not released here.
    warning->m_nRef = 1;
    if (!CreateDSDialog(static_cast<CDSWarningDlg*>(warning), kDSWarningLayout)) {
        warning->Release();
        return;
    }
    warning->SetErrorCode(errorCode);
    warning->ShowWindow(SW_SHOW);
    dialogs->AddDialog(warning);
}

void CDesktopSharingController::CleanDlg() {
    DS_LOG("Enter CDesktopSharingController::CleanDlg()");
    DestroyDialogWindows();
}

// ---- events ----

// The framework may call from any thread: each event is handed to the user-interface thread, where the dialogs
// live, with copies of what it carries.
#define DS_ON_UI(call) \
    CUIThreadHandOver::Run([=] { CDesktopSharingController::GetInstance()->call; })

// The lambda copies conversationName and fetches the controller again through GetInstance when it
// runs, so it depends neither on this call's argument nor on this.
void CDesktopSharingController::onDSStarted(std::string conversationName) {
    DS_ON_UI(OnSessionStarted(conversationName));
}
void CDesktopSharingController::onDSDeclined(std::string buddy) { DS_ON_UI(OnDeclineInvitation(buddy)); }
// An accept changes nothing here; the wait closes when the share starts, in OnSessionStarted.
void CDesktopSharingController::onDSAccepted(std::string) {}
void CDesktopSharingController::onDSEnded(std::string) { DS_ON_UI(OnSessionEnded()); }
void CDesktopSharingController::onDSError(std::string, int code) { DS_ON_UI(OnSessionFailed(code)); }
void CDesktopSharingController::onDSInvitationReceived(std::string peer) { DS_ON_UI(OnRecvSessionInvitation(peer)); }
void CDesktopSharingController::onDSInvitationCanceled(std::string) {}
void CDesktopSharingController::onUserJoined() { DS_ON_UI(OnUserJoined()); }
void CDesktopSharingController::onUserTryLeave(int32_t) { DS_ON_UI(OnUserTryLeave()); }
void CDesktopSharingController::onUserLeft() {}
void CDesktopSharingController::onShowStartingDialog(bool show) { DS_ON_UI(OnStartingDialogShow(show)); }
void CDesktopSharingController::onRequestMinimizeWindow() { DS_ON_UI(OnRequestMinimizeChat()); }
void CDesktopSharingController::onRequestRestoreWindow() { DS_ON_UI(OnRequestOpenChat()); }
// Also the watched contact's change handler, which runs on the notifier's thread.
void CDesktopSharingController::onDSStatusChanged() { DS_ON_UI(OnStatusChanged()); }
void CDesktopSharingController::onRemoteControlChanged() {}
void CDesktopSharingController::onSharingStopped(std::string) { DS_ON_UI(OnSessionStopped()); }
void CDesktopSharingController::onCleanUp() { DS_ON_UI(OnCleanUp()); }
void CDesktopSharingController::onCleanSession(std::string peer) { DS_ON_UI(OnCleanSession(peer)); }
void CDesktopSharingController::onShareFailed(std::string, int code) { DS_ON_UI(OnShareFailed(code)); }
void CDesktopSharingController::onPreseceChange() { DS_ON_UI(OnPreseceChange()); }


void CDesktopSharingController::OnSessionStarted(const std::string& conversationName) {
    DS_LOG("Enter CDesktopSharingController::OnSessionStarted()");
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // The facts of an earlier share that ended or failed do not belong to this one.
    telemetry->m_nError = 0;
    // OnUserJoined raises this to 1 during the share, so it has to start from 0 or an earlier
    // share's guest would count for this one.
    telemetry->m_nPeerJoined = 0;
    telemetry->m_dwShareStopTick = 0;
    telemetry->m_nShared = 1;
    // Pairs with the stop tick taken in OnSessionStopped. GetTickCount is in milliseconds and
    // wraps after about 49.7 days, yet an unsigned stop minus start survives the wrap: 0x00000100
    // - 0xFFFFFF00 = 0x200, or 512 ms.
    telemetry->m_dwShareStartTick = GetTickCount();
    CloseWaitingDialog();
    // The one handler here that passes true: the forced-off state begins with a running share, and
    // the handlers for its end, stop or failure pass false again.
    NotifyAll(true);
    if (m_pRuntime)
        m_pRuntime->AddUsageCount(u"MEETINGS", u"QWV_DESKTOP_SHARE", 1);
    // Kept for OnRequestOpenChat, which finds the conversation by this name. No handler here
    // clears it when the share ends.
    m_strSessionName = conversationName;
}

void CDesktopSharingController::OnDeclineInvitation(const std::string& buddy) {
    DS_LOG("Enter CDesktopSharingController::OnDeclineInvitation()");
    // A false result returns before the text is set, so this buddy's name is then not shown.
    // Otherwise the text is fitted first, and the dialog appears with it already in place.
    if (!CreateDSDialogOnce(m_pReInvitationDlg, kDSReInvitationLayout))
        return;
    m_pReInvitationDlg->FitDeclinedText(buddy);
    m_pReInvitationDlg->ShowWindow(SW_SHOW);
}

// Ends the dialogs and refreshes the listeners, but writes no telemetry record; that happens in
// OnSessionStopped.
void CDesktopSharingController::OnSessionEnded() {
    DS_LOG("Enter CDesktopSharingController::OnSessionEnded()");
    CloseWaitingDialog();
    CleanDlg();
    NotifyAll(false);
}

void CDesktopSharingController::OnSessionFailed(int code) {
    DS_LOG("Enter CDesktopSharingController::OnSessionFailed()");
    // Stays at 1 until the next OnSessionStarted sets it back to 0.
    CMeetingTelemetryManager::GetInstance()->m_nError = 1;
    CloseWaitingDialog();
    CleanDlg();
    NotifyAll(false);
    // Code 6 gets the same clearing up as other failures but no warning: code 5 closes the dialogs
    // and then warns, code 6 just closes them. The warning comes last, after CleanDlg has run.
    if (code != 6)
        PopupWarningDialog(code);
}

// The next share still goes to the peer of the pressed chat; the invitation only brings its toast.
void CDesktopSharingController::OnRecvSessionInvitation(const std::string& peer) {
    DS_LOG("Enter CDesktopSharingController::OnRecvSessionInvitation()");
    CMINotificationManager::GetInstance()->ShowDSInvitationNotification(peer);
}

void CDesktopSharingController::OnUserJoined() {
    DS_LOG("Enter CDesktopSharingController::OnUserJoined()");
    CMeetingTelemetryManager::GetInstance()->m_nPeerJoined = 1;
}

void CDesktopSharingController::OnUserTryLeave() {
    DS_LOG("Enter CDesktopSharingController::OnUserTryLeave()");
    if (CreateDSDialogOnce(m_pLeaveDlg, kDSLeaveLayout))
        m_pLeaveDlg->ShowWindow(SW_SHOW);
}

void CDesktopSharingController::OnStartingDialogShow(bool show) {
    DS_LOG("Enter CDesktopSharingController::OnStartingDialogShow()");
    if (show)
        PopupWaitingDialog();
    else
        CloseWaitingDialog();
    // Runs for showing and hiding alike, and passes false even while the wait is up, so the wait
    // by itself does not force the buttons off.
    NotifyAll(false);
}

void CDesktopSharingController::OnRequestMinimizeChat() {
    DS_LOG("Enter CDesktopSharingController::OnRequestMinimizeChat()");
    // The request is dropped while no conversation window is known (m_chatWindow is 0) or the
    // host's window interface is not set.
    if (m_chatWindow && m_conversationWindowInterface)
        m_conversationWindowInterface->MinimizeWindow(m_chatWindow);
}

void CDesktopSharingController::OnRequestOpenChat() {
    DS_LOG("Enter CDesktopSharingController::OnRequestOpenChat()");
    RQFSolvane::ServiceFactory* factory = CMeetingServiceHolder::GetInstance()->GetServiceFactory();
    auto chats = getService<RQFSolvane::InstantMessageConversationService>(factory);
    // Without the conversation service the request is logged and dropped; the dialogs and buttons
    // stay as they are.
    if (!chats) {
        DS_LOG("Enter CDesktopSharingController::OnRequestOpenChat(), pIMCS == NULL");
        return;
    }
    chats->openConversationBySessionName(m_strSessionName);
}

// A change of the watched contact also arrives here, so the listeners are refreshed without a
// dialog being touched.
void CDesktopSharingController::OnStatusChanged() { NotifyAll(false); }

void CDesktopSharingController::OnSessionStopped() {
    DS_LOG("Enter CDesktopSharingController::OnSessionStopped()");
    CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
    // Must be in place before the record is generated, since until now the field holds the 0
    // written by OnSessionStarted.
    telemetry->m_dwShareStopTick = GetTickCount();
    telemetry->GenerateDesktopShareRecord();
    CleanDlg();
    NotifyAll(false);
}

void CDesktopSharingController::OnCleanUp() {
    DS_LOG("Enter CDesktopSharingController::OnCleanUp()");
    // Just the dialogs go: unlike OnCleanSession, this closes no invitation toast and does not
    // refresh the buttons.
    CleanDlg();
}

void CDesktopSharingController::OnCleanSession(const std::string& peer) {
    DS_LOG("Enter CDesktopSharingController::OnCleanSession()");
    CleanDlg();
    // Takes down the toast that OnRecvSessionInvitation showed, so both events have to name the
    // peer in the same way.
    CMINotificationManager::GetInstance()->CloseDSInvitationNotification(peer);
    NotifyAll(false);
}

void CDesktopSharingController::OnShareFailed(int code) {
    // The old dialogs go before the warning opens. No code is exempt here, so 6 warns too, unlike
    // in OnSessionFailed.
    CleanDlg();
    PopupWarningDialog(code);
    NotifyAll(false);
}

void CDesktopSharingController::OnPreseceChange() {
    DS_LOG("Enter CDesktopSharingController::OnPreseceChange()");
    // Refreshes this controller's own buttons directly instead of going through NotifyAll, so the
    // other listeners are not told.
    RefreshShareScreenButtons(false);
}
