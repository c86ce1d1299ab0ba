// The instant-meeting controller: the Meet Now button on the host's chat and contact-card toolbars, its command,
// the instant-meeting events of the meeting service (IInstantMeetingObserver face) and the conversation service's
// notifications (ConversationServiceObserver face).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IInstantMeetingObserver.h"
#include "KelvoPluginInterfaces.h"
#include "MeetingPluginDlgMgr.h"
#include "RQFSolvane/ConversationService.h"
#include "win32/types.h"

struct IPluginRuntime;
struct IKelvoToolbar;
struct EscalationToolbarData;
class CInstantMeetingAnimateDlg;
namespace RQFSolvane {
class ServiceFactory;
}

// Toolbar records and subscriptions are kept in plain maps without a lock, so work that comes from
// service notifications is handed to the user-interface thread before it touches them.
class CInstantMeetingController : public IInstantMeetingObserver,
                                  public IMeetingPluginUINotic,
                                  public RQFSolvane::ConversationServiceObserver {
public:
    // Creates the controller on the first call. The private destructor keeps callers from deleting
    // the returned pointer.
    static CInstantMeetingController* GetInstance();

    // Has to come before the first onToolbarCreated, which ignores toolbars until it has run.
    void loggedIn();
    void loggedOut();
    // Unload: the framework may outlive the module, so nothing of it may still call in.
    void Uninitialize();

    // The host's toolbar events, handed on by the plug-in object before the screen-sharing controller's.
    void onToolbarCreated(LONG toolbarId, KelvoSelectionContextPtr context, BSTR toolbarName);
    // Also ends the registration for meeting notifications once no known toolbar is left.
    void onToolbarDestroyed(LONG toolbarId);
    // The first context is not used; the conversation id is taken from the second.
    void onToolbarUpdated(LONG toolbarId, BSTR toolbarName, KelvoSelectionContextPtr ignored,
                          KelvoSelectionContextPtr context);
    void onToolbarCommandExecuted(LONG commandId, KelvoSelectionContextPtr context, GUID value);

    // IMeetingPluginUINotic
    void Notify(bool started) override;

    // Buttons
    void addMeetNowButtonToToolbar(LONG toolbarId, BSTR toolbarName);
    // Does nothing for a null record.
    void addOrUpdateOrRemoveMeetNowButtonOnToolbar(LONG toolbarId, EscalationToolbarData* data);
    void refreshMeetNowButtons();
    void updateContactCardButton();
    void setMeetNowButtonText(LONG toolbarId, const std::u16string& text);
    std::u16string getMeetNowButtonText(bool meetNow);
    // Finds or creates the record; the result stays owned by m_toolbarDataMap and must not be
    // deleted by the caller.
    EscalationToolbarData* getEscalationToolbarData(LONG toolbarId, BSTR toolbarName, int conversationId);
    void eraseEscalationToolbarData(LONG toolbarId);

    // Queries
    bool isMeetNowConversation(int conversationId);
    // The chat or its session is excluded from meetings and sharing by the instant-message service.
    bool isRestrictedConversation(int conversationId);
    bool isPersistentChat(int conversationId);
    bool isPChatMeetingEnabled();
    bool isGroupChat(int conversationId);
    // Null when the service is unavailable or the conversation has gone.
    std::shared_ptr<RQFSolvane::Conversation> getConversation(int conversationId);
    int getTQRMeetingState(const std::shared_ptr<RQFSolvane::Conversation>& conversation);
    // Set the three flags to false before the call, as early returns do not write them. For group
    // chats it also subscribes to room changes.
    void getTQRInfoByConversationId(int conversationId, bool& isGroupChat, bool& canStart, bool& canJoin);
    bool isContactCardMeetNowEnabled();
    bool canStartMeeting();
    bool canJoinMeeting();
    void GetInvitedUser(const KelvoSelectionContextPtr& context);

    // Capability notifiers
    void addCapabilityNotifier(const std::shared_ptr<RQFSolvane::Conversation>& conversation);
    void removeCapabilityNotifier(const std::shared_ptr<RQFSolvane::Conversation>& conversation);
    // Touches the toolbars, so callers on other threads go through CUIThreadHandOver.
    void onRefreshMenu();

    // IInstantMeetingObserver
    void onShowMeetingWaitDialog() override;
    void onHideMeetingWaitDialog() override;
    // The value is ignored; the same warning dialog is shown for each code.
    void onShowMeetingErrorDialog(int32_t value) override;
    void onMeetingStarted(const std::string& meetingKey, const std::string& sessionName, bool isHost) override;
    void onMeetingError(const std::string& sessionName, int32_t code) override;
    void onMeetingEnded(const std::string& meetingKey, const std::string& sessionName, bool flag) override;
    void onMeetingInvitationReceived(const std::string& sessionName) override;
    void onMeetingInvitationCanceled(const std::string& sessionName) override;
    void onMeetingDeclined(const std::string& sessionName, const std::string& buddy) override;

    // ConversationServiceObserver
    void OnConversationsRemoved(std::shared_ptr<RQFSolvane::ConversationService> service,
                                std::shared_ptr<RQFSolvane::ConversationList> conversations) override;
    // The empty overrides satisfy the observer interface; only removed conversations and changed
    // capabilities affect the buttons.
    void OnConversationsAdded(std::shared_ptr<RQFSolvane::ConversationService>,
                              std::shared_ptr<RQFSolvane::ConversationList>) override {}
    void OnConversationActivated(std::shared_ptr<RQFSolvane::Conversation>) override {}
    void OnConversationStateChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
    void OnParticipantsChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
    void OnPersonalRoomChanged(std::shared_ptr<RQFSolvane::Conversation>) override {}
    void OnCapabilitiesChanged() override;
    void OnServiceStateChanged(std::shared_ptr<RQFSolvane::SolvaneService>) override {}
    void OnBusinessObjectChanged(std::shared_ptr<RQFSolvane::SolvaneBusinessObject>,
                                 std::shared_ptr<std::vector<std::string>>) override {}
    void OnBusinessObjectRemoved(std::shared_ptr<RQFSolvane::SolvaneBusinessObject>) override {}

    // While this is null, usage counts, dialog icons and dialog log lines are skipped.
    IPluginRuntime* m_pRuntime = nullptr;
    // Owned. The object may outlive its window, so test HasWindow as well as the pointer.
    CInstantMeetingAnimateDlg* m_pWaitDlg = nullptr;
    std::shared_ptr<RQFSolvane::ConversationServiceObserver> m_spObserverSelf;
    // Holds a reference that Uninitialize or the destructor releases, so whoever sets it must hand
    // one over.
    IKelvoToolbar* m_kelvoToolbarInterface = nullptr;
    // Serves both as the id of the added button and as the command id that a click reports.
    int32_t m_nPluginId = 0;
    // Meaningful only while m_bHasContactCardToolbar is true; both are set and reset together.
    long m_nContactCardToolbarId = -1;
    bool m_bHasContactCardToolbar = false;
    // Allocated once in the constructor and refilled in place for each command; GetInvitedUser
    // uses it without a null test, so it must not be reset.
    std::shared_ptr<std::vector<std::string>> m_spInvitedUsers;
    // Session of the latest declined invitation, compared in onMeetingEnded.
    std::string m_strDeclinedSession;
    // Not owned: Uninitialize only clears it.
    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    // Keyed by the conversation's getId string, with at most one subscription per conversation.
    std::map<std::string, std::weak_ptr<RQFSolvane::Subscription>> m_capabilityNotifiers;
    // Owns its records, keyed by toolbar id; whoever removes an entry must delete the record too.
    std::map<long, EscalationToolbarData*> m_toolbarDataMap;

private:
    CInstantMeetingController();
    ~CInstantMeetingController() override;

    // Cancels every subscription still active and forgets them all.
    void clearCapabilityNotifiers();
    // True from a successful addObserver until loggedOut or Uninitialize.
    bool m_bObserving = false;
};
