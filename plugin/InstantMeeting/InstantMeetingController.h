// The instant-meeting controller: Meet Now on the host's toolbars and the instant-meeting events of the meeting
// service, which it receives through its IInstantMeetingObserver face.
#pragma once

#include <string>

#include "IInstantMeetingObserver.h"
#include "KelvoPluginInterfaces.h"
#include "MeetingPluginDlgMgr.h"
#include "win32/types.h"

struct IPluginRuntime;
struct IKelvoToolbar;
class CInstantMeetingAnimateDlg;
namespace RQFSolvane {
class ServiceFactory;
}

class CInstantMeetingController : public IInstantMeetingObserver, public IMeetingPluginUINotic {
public:
    static CInstantMeetingController* GetInstance();

    void loggedIn();
    void loggedOut();
    bool isPChatMeetingEnabled();

    // The host's toolbar events, handed on by the plug-in object before the screen-sharing controller's.
    void onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName);
    void onToolbarDestroyed(LONG toolbarId);
    void onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr contextA,
                          KelvoSelectionContextPtr contextB);
    void onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context, GUID value);

    // IMeetingPluginUINotic
    void Notify(bool started) override;

    // IInstantMeetingObserver
    void onShowMeetingWaitDialog() override;
    void onHideMeetingWaitDialog() override;
    void onShowMeetingErrorDialog(int32_t value) override;
    void onMeetingStarted(const std::string& meetingKey, const std::string& sessionName, bool isHost) override;
    void onMeetingError(const std::string& sessionName, int32_t code) override;
    void onMeetingEnded(const std::string& meetingKey, const std::string& sessionName, bool flag) override;
    void onMeetingInvitationReceived(const std::string& sessionName) override;
    void onMeetingInvitationCanceled(const std::string& sessionName) override;
    void onMeetingDeclined(const std::string& sessionName, const std::string& buddy) override;

    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoToolbar* m_pToolbar = nullptr;
    int m_pluginId = 0;
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    CInstantMeetingAnimateDlg* m_pWaitDlg = nullptr;

private:
    CInstantMeetingController() = default;
    ~CInstantMeetingController() override = default;
};
