/*
 * Raises desktop-share events as if the service itself had sent them. Each method passes its
 * arguments to one macro, which hands a small function to the callback registry of the world's
 * desktop-share service, and the registry applies it to the registered callbacks. No state is kept
 * here beyond the reference to the world, which must outlive this object.
 */
#include "fw/DesktopShareEvents.h"

#include "fw/StandIns.h"
#include "fw/World.h"

namespace fw {

DesktopShareEvents::DesktopShareEvents(World& world) : m_world(world) {}

// Capturing by value copies the method's parameters into the function, so it stays valid if it
// runs after the method has returned. Capturing by reference would leave it with dangling strings.
#define FW_DS_EVENT(call) \
    m_world.desktopShare().dsCallbacks().deliver([=](RQFSolvane::DSCallback& callback) { callback.call; })

void DesktopShareEvents::started(std::string conversationName) { FW_DS_EVENT(onDSStarted(conversationName)); }
void DesktopShareEvents::declined(std::string buddy) { FW_DS_EVENT(onDSDeclined(buddy)); }
void DesktopShareEvents::accepted(std::string text) { FW_DS_EVENT(onDSAccepted(text)); }
void DesktopShareEvents::ended(std::string text) { FW_DS_EVENT(onDSEnded(text)); }
// The callback takes the text before the code, the reverse of this method's order; shareFailed
// swaps them likewise.
void DesktopShareEvents::error(int code, std::string text) { FW_DS_EVENT(onDSError(text, code)); }
void DesktopShareEvents::invitationReceived(std::string peer) { FW_DS_EVENT(onDSInvitationReceived(peer)); }
void DesktopShareEvents::invitationCanceled(std::string text) { FW_DS_EVENT(onDSInvitationCanceled(text)); }
void DesktopShareEvents::userJoined() { FW_DS_EVENT(onUserJoined()); }
void DesktopShareEvents::userTryLeave(int32_t value) { FW_DS_EVENT(onUserTryLeave(value)); }
void DesktopShareEvents::userLeft() { FW_DS_EVENT(onUserLeft()); }
void DesktopShareEvents::showStartingDialog(bool show) { FW_DS_EVENT(onShowStartingDialog(show)); }
void DesktopShareEvents::requestMinimizeWindow() { FW_DS_EVENT(onRequestMinimizeWindow()); }
void DesktopShareEvents::requestRestoreWindow() { FW_DS_EVENT(onRequestRestoreWindow()); }
void DesktopShareEvents::statusChanged() { FW_DS_EVENT(onDSStatusChanged()); }
void DesktopShareEvents::remoteControlChanged() { FW_DS_EVENT(onRemoteControlChanged()); }
void DesktopShareEvents::sharingStopped(std::string text) { FW_DS_EVENT(onSharingStopped(text)); }
void DesktopShareEvents::cleanUp() { FW_DS_EVENT(onCleanUp()); }
void DesktopShareEvents::cleanSession(std::string peer) { FW_DS_EVENT(onCleanSession(peer)); }
void DesktopShareEvents::shareFailed(int code, std::string text) { FW_DS_EVENT(onShareFailed(text, code)); }
void DesktopShareEvents::presenceChanged() { FW_DS_EVENT(onPreseceChange()); }

}  // namespace fw
