// The framework's conversations: one-to-one and group chats and persistent chat rooms, with their participants,
// capabilities and personal-room meetings, as the conversation service and the instant-message conversation
// service hand them out; and the conversation service's observers, which a test tells of removed conversations
// and changed capabilities.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RQFSolvane/ConversationService.h"
#include "fw/Dispatcher.h"

namespace fw {

class World;
class ChangeNotifierStandIn;

enum class ConversationKind { OneToOne, Group, PersistentChat };

struct ConversationInfo {
    int id = 0;
    ConversationKind kind = ConversationKind::OneToOne;
    // The participants' addresses (UTF-8), other than the signed-in user.
    std::vector<std::string> participants;
    // Capabilities besides "PersistentChat", which a persistent chat room has of itself.
    std::vector<std::string> capabilities;
    // False: the conversation answers no capability list at all.
    bool hasCapabilityList = true;
    // The instant-message conversation service's two exclusion look-ups answer an object for this conversation.
    bool restrictedConversation = false;
    bool restrictedSession = false;
    // State of the conversation's personal-room meeting: 1 it can be started, 2 it can be joined, 0 neither.
    int personalRoomState = 0;
};

class RQF_API ConversationStore {
public:
    explicit ConversationStore(World& world);
    ~ConversationStore();
    ConversationStore(const ConversationStore&) = delete;
    ConversationStore& operator=(const ConversationStore&) = delete;

    // Adds the conversation, or replaces what is known of one with the same id (its objects stay the same).
    void add(const ConversationInfo& info);
    // The conversation ends: the services stop answering for it, and every observer hears of it
    // (OnConversationsRemoved) with its object.
    void remove(int id);
    bool find(int id, ConversationInfo& out) const;
    std::vector<ConversationInfo> all() const;

    // The conversation object of the conversation service; null for an unknown id. Objects handed out stay
    // alive with the store.
    std::shared_ptr<RQFSolvane::Conversation> conversation(int id) const;
    // The identity string the conversation object answers.
    static std::string identity(int id);

    // Changes the personal-room meeting's state and fires its change notifier.
    void setPersonalRoomState(int id, int state);
    // Handlers subscribed and connected on the personal-room meeting's change notifier.
    size_t personalRoomSubscriptions(int id) const;
    // Drops every subscription on that notifier, as the framework does when the room goes.
    void expirePersonalRoomSubscriptions(int id);

    // Every observer hears OnCapabilitiesChanged.
    void capabilitiesChanged();
    size_t observerCount() const;

    // For the services.
    void addObserver(std::weak_ptr<RQFSolvane::ConversationServiceObserver> observer);
    void removeObserver(const std::weak_ptr<RQFSolvane::ConversationServiceObserver>& observer);

private:
    class ConversationObject;
    class Observer;
    std::shared_ptr<ConversationObject> object(int id) const;

    World& m_world;
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<ConversationObject>> m_conversations;
    std::vector<std::shared_ptr<ConversationObject>> m_ended;
    CallbackRegistry<Observer> m_observers;
    std::vector<std::shared_ptr<Observer>> m_observerEntries;
};

}  // namespace fw
