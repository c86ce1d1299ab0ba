// The screen-sharing controller: the Share button on the host's toolbars, its dialogs, and the framework's
// screen-share events.
#pragma once

#include <string>

#include "KelvoPluginInterfaces.h"
#include "MeetingPluginDlgMgr.h"
#include "RQFSolvane/MeetingCallback.h"
#include "win32/types.h"

struct IPluginRuntime;
namespace RQFSolvane {
class ServiceFactory;
}

class CDesktopSharingController : public RQFSolvane::DSCallback, public IMeetingPluginUINotic {
public:
    static CDesktopSharingController* GetInstance();

    void Initialize(IPluginRuntime* runtime);
    void Uninitialize();
    void loggedIn();
    void loggedOut();
    void PopupWarningDialog(int errorCode);
    void PopupWaitingDialog();
    bool IsMeetingsEnabled();
    bool isPChatShareEnabled();

    // The host's toolbar events, handed on by the plug-in object after the instant-meeting controller's.
    void onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName);
    void onToolbarDestroyed(LONG toolbarId);
    void onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr contextA,
                          KelvoSelectionContextPtr contextB);
    void onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context, GUID value);

    // IMeetingPluginUINotic
    void Notify(bool started) override;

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

    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    // The conversation window the host reported last; minimised during a share.
    LONG m_chatWindow = 0;
    // Set when the host selects a conversation: the next chat-monitor update subscribes again.
    bool m_refreshChatMonitor = false;

private:
    CDesktopSharingController() = default;
    ~CDesktopSharingController() override = default;

    IPluginRuntime* m_pRuntime = nullptr;
};
