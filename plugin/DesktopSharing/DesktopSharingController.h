// The screen-sharing controller: the Share button on the host's chat toolbars, the Share command, the chat peer's
// contact watched for changes, and the framework's screen-share events with the dialogs they open and close.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "EscalationToolbarData.h"
#include "KelvoPluginInterfaces.h"
#include "MeetingPluginDlgMgr.h"
#include "RQFSolvane/MeetingCallback.h"
#include "win32/types.h"

struct IPluginRuntime;
struct IKelvoToolbar;
struct IKelvoIntegratedConversationWindow;
class CDSReminderDlg;
class CDSStartingDlg;
class CDSReInvitationDlg;
class CDSLeaveDlg;
namespace RQFSolvane {
class ServiceFactory;
class Conversation;
class Subscription;
}  // namespace RQFSolvane

class CDesktopSharingController : public RQFSolvane::DSCallback, public IMeetingPluginUINotic {
public:
    static CDesktopSharingController* GetInstance();

    void Initialize(IPluginRuntime* runtime);
    void Uninitialize();
    void loggedIn();
    void loggedOut();

    // The host's toolbar events, handed on by the plug-in object after the instant-meeting controller's.
    void onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName);
    void onToolbarDestroyed(LONG toolbarId);
    // context: the toolbar's own selection context (the event's second).
    void onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr context);
    void onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context);

    // IMeetingPluginUINotic
    void Notify(bool forcedOff) override;
    void RefreshShareScreenButtons(bool forcedOff);

    // Dialog control, also used by the plug-in's "Share screen..." menu command.
    void PopupReminderDialog();
    void PopupWaitingDialog();
    void CloseWaitingDialog();
    void PopupWarningDialog(int errorCode);
    void CleanDlg();

    bool IsMeetingsEnabled();
    bool isPChatShareEnabled();
    // Asks the framework to share with the peer; a share that fails at once gives the Share buttons back.
    void StartShareWith(const std::string& peer);

    // DSCallback
    std::string getName() override { return "DSCallback"; }
    void onDSStarted(std::string conversationName) override;
    void onDSDeclined(std::string buddy) override;
    void onDSAccepted(std::string text) override;
    void onDSEnded(std::string text) override;
    void onDSError(std::string text, int code) override;
    void onDSInvitationReceived(std::string peer) override;
    void onDSInvitationCanceled(std::string text) override;
    void onUserJoined() override;
    void onUserTryLeave(int32_t value) override;
    void onUserLeft() override;
    void onShowStartingDialog(bool show) override;
    void onRequestMinimizeWindow() override;
    void onRequestRestoreWindow() override;
    void onDSStatusChanged() override;
    void onRemoteControlChanged() override;
    void onSharingStopped(std::string text) override;
    void onCleanUp() override;
    void onCleanSession(std::string peer) override;
    void onShareFailed(std::string text, int code) override;
    void onPreseceChange() override;

    IKelvoToolbar* m_kelvoToolbarInterface = nullptr;
    IKelvoIntegratedConversationWindow* m_conversationWindowInterface = nullptr;
    LONG m_nPluginId = 0;
    // The conversation window the host reported created last; 0 once a window was reported destroyed.
    LONG m_chatWindow = 0;
    // The peer of the chat the user is in: the contact watched, and the one the reminder dialog shares with.
    std::string m_strChatPeer;
    std::string m_strSessionName;
    IPluginRuntime* m_pRuntime = nullptr;
    std::shared_ptr<CDesktopSharingController> m_spCallbackSelf;
    CDSReminderDlg* m_pReminderDlg = nullptr;
    CDSStartingDlg* m_pStartingDlg = nullptr;
    CDSReInvitationDlg* m_pReInvitationDlg = nullptr;
    CDSLeaveDlg* m_pLeaveDlg = nullptr;
    // The host selected a conversation since the chat monitor was last renewed.
    bool m_bConversationSelected = false;
    std::weak_ptr<RQFSolvane::Subscription> m_contactSubscription;
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    std::map<LONG, std::unique_ptr<EscalationToolbarData>> m_toolbarDataMap;
    // The peer each chat toolbar's selection context names (empty unless exactly one): its Share button is enabled
    // by asking about that peer, and a press shares with it.
    std::map<LONG, std::string> m_toolbarPeers;

private:
    CDesktopSharingController();
    ~CDesktopSharingController() override;

    void addOrUpdateOrRemoveShareScreenButtonOnToolbar(LONG toolbarId, EscalationToolbarData* data, bool forcedOff);
    bool isShareScreenConversation(int conversationId);
    bool isDesktopShareEnabledByConversation(int conversationId, bool forcedOff, const std::string& peer);
    bool isShareDisabledInPChat(int conversationId);
    bool isPersistentChat(int conversationId);
    EscalationToolbarData* getEscalationToolbarData(LONG toolbarId, BSTR toolbarName,
                                                    const KelvoSelectionContextPtr& context);
    void eraseEscalationToolbarData(LONG toolbarId);
    void addShareButtonToToolbar(LONG toolbarId, BSTR toolbarName);
    void UpdateChatPeer(LONG toolbarId, const KelvoSelectionContextPtr& context);
    void AddCurrentChatMonitor(const std::string& peer);
    void RefreshChatMonitor();
    void DestroyDialogWindows();

    // The events' work, on the user-interface thread.
    void OnSessionStarted(const std::string& conversationName);
    void OnDeclineInvitation(const std::string& buddy);
    void OnSessionEnded();
    void OnSessionFailed(int code);
    void OnRecvSessionInvitation(const std::string& peer);
    void OnUserJoined();
    void OnUserTryLeave();
    void OnStartingDialogShow(bool show);
    void OnRequestMinimizeChat();
    void OnRequestOpenChat();
    void OnStatusChanged();
    void OnSessionStopped();
    void OnCleanUp();
    void OnCleanSession(const std::string& peer);
    void OnShareFailed(int code);
    void OnPreseceChange();
};

// The one peer a selection context names (UTF-8); empty unless it holds exactly one item.
std::string SelectionContextPeer(const KelvoSelectionContextPtr& context);
