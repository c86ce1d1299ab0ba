// Raising the desktop-share service's events from a test or the demo, as the framework does: each reaches the
// DSCallback objects registered when its delivery runs, on the dispatcher's delivery thread.
#pragma once

#include <cstdint>
#include <string>

#include "RQFSolvane/SolvaneService.h"

namespace fw {

class World;

class RQF_API DesktopShareEvents {
public:
    explicit DesktopShareEvents(World& world);

    void started(std::string conversationName);
    void declined(std::string buddy);
    void accepted(std::string text);
    void ended(std::string text = std::string());
    void error(int code, std::string text = std::string());
    // The inviting contact's address, which is also the invitation's key.
    void invitationReceived(std::string peer);
    void invitationCanceled(std::string text);
    void userJoined();
    void userTryLeave(int32_t value = 0);
    void userLeft();
    void showStartingDialog(bool show);
    void requestMinimizeWindow();
    void requestRestoreWindow();
    void statusChanged();
    void remoteControlChanged();
    void sharingStopped(std::string text = std::string());
    void cleanUp();
    void cleanSession(std::string peer);
    void shareFailed(int code, std::string text = std::string());
    void presenceChanged();

private:
    World& m_world;
};

}  // namespace fw
