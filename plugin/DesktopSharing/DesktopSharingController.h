// The screen-sharing controller: the Share button on the host's toolbars and its dialogs.
#pragma once

struct IPluginRuntime;
namespace RQFSolvane {
class ServiceFactory;
}

class CDesktopSharingController {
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

    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;

private:
    CDesktopSharingController() = default;
    ~CDesktopSharingController() = default;

    IPluginRuntime* m_pRuntime = nullptr;
};
