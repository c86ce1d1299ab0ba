// Conversations and their personal-room meetings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/ChangeNotifier.h"
#include "RQFSolvane/SolvaneCallback.h"
#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

// A meeting whose state decides what can be done with it.
class RQF_API PersonalRoomMeeting {
public:
    virtual ~PersonalRoomMeeting();
    // 1: can be started, 2: can be joined.
    virtual int getState() = 0;
    // Handlers subscribed here get no arguments, so they have to call getState again to learn what
    // changed.
    virtual std::shared_ptr<ChangeNotifier> getChangeNotifier() = 0;
    // One call serves both states, starting or joining.
    virtual bool startOrJoin(bool video) = 0;
};

class RQF_API Conversation : public SolvaneBusinessObject {
public:
    // "PersistentChat" marks a persistent chat room.
    virtual std::shared_ptr<std::vector<std::string>> getCapabilities() = 0;
    virtual std::shared_ptr<PersonalRoomMeeting> getPersonalRoomMeeting() = 0;
};

// Declared ahead because the observer's signatures name the service, while the service's own
// methods take the observer.
class ConversationService;

using ConversationList = std::vector<std::shared_ptr<Conversation>>;

// Every On... method is pure, so an implementer must define them all, if only with empty bodies.
// The virtual base is shared with other bases that also inherit it virtually.
class RQF_API ConversationServiceObserver : public SolvaneServiceObserver, public virtual SolvaneBusinessObjectObserver {
public:
    std::string getName() override;
    virtual void OnConversationsRemoved(std::shared_ptr<ConversationService> service,
                                        std::shared_ptr<ConversationList> conversations) = 0;
    virtual void OnConversationsAdded(std::shared_ptr<ConversationService> service,
                                      std::shared_ptr<ConversationList> conversations) = 0;
    virtual void OnConversationActivated(std::shared_ptr<Conversation> conversation) = 0;
    virtual void OnConversationStateChanged(std::shared_ptr<Conversation> conversation) = 0;
    virtual void OnParticipantsChanged(std::shared_ptr<Conversation> conversation) = 0;
    virtual void OnPersonalRoomChanged(std::shared_ptr<Conversation> conversation) = 0;
    // Unlike the calls above it, this one names no conversation, so the receiver must query again
    // whatever it depends on.
    virtual void OnCapabilitiesChanged() = 0;
};

class RQF_API ConversationService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(ConversationService)
    virtual void addObserver(std::weak_ptr<ConversationServiceObserver> observer) = 0;
    // Weak pointers have no equality operator; an implementation has to compare them by lock() or
    // by owner.
    virtual void removeObserver(std::weak_ptr<ConversationServiceObserver> observer) = 0;
    // None when there is no conversation with that id.
    virtual std::weak_ptr<Conversation> getConversationById(int conversationId) = 0;
};

}  // namespace RQFSolvane
