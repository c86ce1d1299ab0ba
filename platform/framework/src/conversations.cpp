// Conversations of the stand-in framework and the conversation service's observers.
#include "fw/Conversations.h"

#include <algorithm>

#include "fw/StandIns.h"
#include "fw/World.h"

namespace fw {

namespace {

class PersonalRoomImpl : public RQFSolvane::PersonalRoomMeeting {
public:
    PersonalRoomImpl(World& world, int conversationId, int state)
        : m_world(world),
          m_conversationId(conversationId),
          m_state(state),
          m_notifier(std::make_shared<ChangeNotifierStandIn>(world.dispatcher())) {}

    int getState() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_state;
    }
    std::shared_ptr<RQFSolvane::ChangeNotifier> getChangeNotifier() override { return m_notifier; }
    bool startOrJoin(bool video) override {
        // The call is recorded before the answer is looked up, so it appears in the log whatever
        // startOrJoin returns.
        m_world.calls().record("PersonalRoomMeeting", "startOrJoin",
                               {std::to_string(m_conversationId), video ? "true" : "false"});
        return m_world.answers().getBool("PersonalRoomMeeting", "startOrJoin", true);
    }

    // Stores the state first and fires only after the inner scope has released the mutex. A
    // listener that reacts by calling getState() therefore reads the new value and cannot block on
    // a lock held here. It fires even when the state is the one already stored.
    void setState(int state) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state = state;
        }
        m_notifier->fire();
    }
    ChangeNotifierStandIn& notifier() { return *m_notifier; }

private:
    World& m_world;
    int m_conversationId;
    std::mutex m_mutex;
    int m_state;
    std::shared_ptr<ChangeNotifierStandIn> m_notifier;
};

}  // namespace

// One conversation as callers see it. Its record is replaced as a whole by update() and read as a
// whole by info(), both under the mutex. The room is created once from the initial record and
// stays the same object for the conversation's lifetime.
class ConversationStore::ConversationObject : public RQFSolvane::Conversation {
public:
    ConversationObject(World& world, const ConversationInfo& info)
        : m_info(info), m_room(std::make_shared<PersonalRoomImpl>(world, info.id, info.personalRoomState)) {}

    std::string getId() override { return identity(m_info.id); }
    std::shared_ptr<std::vector<std::string>> getCapabilities() override {
        // The explicit this-> is needed because the local variable hides the method of the same
        // name. Working on the copy keeps the mutex free and makes the list come from one
        // consistent record.
        ConversationInfo info = this->info();
        // Null means that no capability list exists, which callers can tell apart from a list that
        // exists but is empty.
        if (!info.hasCapabilityList)
            return nullptr;
        auto list = std::make_shared<std::vector<std::string>>();
        // A persistent chat gets its marker ahead of the configured entries: capabilities {"A",
        // "B"} come out as {"PersistentChat", "A", "B"}.
        if (info.kind == ConversationKind::PersistentChat)
            list->push_back("PersistentChat");
        list->insert(list->end(), info.capabilities.begin(), info.capabilities.end());
        return list;
    }
    std::shared_ptr<RQFSolvane::PersonalRoomMeeting> getPersonalRoomMeeting() override { return m_room; }

    ConversationInfo info() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_info;
    }
    void update(const ConversationInfo& info) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info = info;
    }
    PersonalRoomImpl& room() { return *m_room; }

private:
    mutable std::mutex m_mutex;
    ConversationInfo m_info;
    std::shared_ptr<PersonalRoomImpl> m_room;
};

// One registered observer, told apart by the object its weak reference names.
class ConversationStore::Observer {
public:
    explicit Observer(std::weak_ptr<RQFSolvane::ConversationServiceObserver> observer)
        : m_observer(std::move(observer)) {}
    // Compares by shared ownership instead of by pointer value, so an entry can still be matched,
    // and removed, after its observer has been destroyed. Comparing lock() results would make all
    // expired observers look alike.
    bool names(const std::weak_ptr<RQFSolvane::ConversationServiceObserver>& other) const {
        return !m_observer.owner_before(other) && !other.owner_before(m_observer);
    }
    std::shared_ptr<RQFSolvane::ConversationServiceObserver> lock() const { return m_observer.lock(); }

private:
    std::weak_ptr<RQFSolvane::ConversationServiceObserver> m_observer;
};

ConversationStore::ConversationStore(World& world) : m_world(world), m_observers(world.dispatcher()) {}

ConversationStore::~ConversationStore() = default;

// The text form of an id, for example 7 becomes "conversation:7".
std::string ConversationStore::identity(int id) { return "conversation:" + std::to_string(id); }

void ConversationStore::add(const ConversationInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_conversations.find(info.id);
    if (it != m_conversations.end()) {
        // A known id is updated in place, so pointers handed out earlier stay valid and show the
        // new record. The room's live state is not touched here; setPersonalRoomState changes
        // that.
        it->second->update(info);
        return;
    }
    m_conversations.emplace(info.id, std::make_shared<ConversationObject>(m_world, info));
}

// Takes the conversation out under the lock, then tells the observers without it, so service
// lookup and delivery cannot block on this mutex. An unknown id returns early and nobody is
// notified.
void ConversationStore::remove(int id) {
    std::shared_ptr<ConversationObject> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_conversations.find(id);
        if (it == m_conversations.end())
            return;
        removed = it->second;
        m_conversations.erase(it);
        // The store keeps its own reference to an ended conversation after the map has let it go.
        m_ended.push_back(removed);
    }
    std::shared_ptr<RQFSolvane::SolvaneService> found;
    m_world.serviceFactory().getService(found, RQFSolvane::ConversationService::typeName());
    auto service = std::dynamic_pointer_cast<RQFSolvane::ConversationService>(found);
    auto list = std::make_shared<RQFSolvane::ConversationList>();
    list->push_back(removed);
    // The lambda owns the service and the list through shared pointers, so both outlive this
    // function if delivery happens later. An observer that has gone by then is skipped.
    m_observers.deliver([service, list](Observer& entry) {
        if (auto observer = entry.lock())
            observer->OnConversationsRemoved(service, list);
    });
}

// Leaves out untouched when the id is unknown, so callers must test the result before reading it.
bool ConversationStore::find(int id, ConversationInfo& out) const {
    auto conversation = object(id);
    if (!conversation)
        return false;
    out = conversation->info();
    return true;
}

std::vector<ConversationInfo> ConversationStore::all() const {
    // The store's mutex is held while each object's own mutex is taken inside info(). Keep that
    // order, store first and object second, in new code.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ConversationInfo> out;
    for (auto& [id, conversation] : m_conversations)
        out.push_back(conversation->info());
    return out;
}

// Returns a shared pointer so that the caller can go on using the object without the lock, even if
// remove() runs meanwhile.
std::shared_ptr<ConversationStore::ConversationObject> ConversationStore::object(int id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_conversations.find(id);
    return it == m_conversations.end() ? nullptr : it->second;
}

std::shared_ptr<RQFSolvane::Conversation> ConversationStore::conversation(int id) const { return object(id); }

void ConversationStore::setPersonalRoomState(int id, int state) {
    if (auto conversation = object(id)) {
        ConversationInfo info = conversation->info();
        info.personalRoomState = state;
        // The record is updated before the room fires, so a listener that looks the conversation
        // up finds the same state there as in the room.
        conversation->update(info);
        conversation->room().setState(state);
    }
}

size_t ConversationStore::personalRoomSubscriptions(int id) const {
    auto conversation = object(id);
    return conversation ? conversation->room().notifier().connectedCount() : 0;
}

void ConversationStore::expirePersonalRoomSubscriptions(int id) {
    if (auto conversation = object(id))
        conversation->room().notifier().expire();
}

void ConversationStore::capabilitiesChanged() {
    m_observers.deliver([](Observer& entry) {
        if (auto observer = entry.lock())
            observer->OnCapabilitiesChanged();
    });
}

size_t ConversationStore::observerCount() const { return m_observers.size(); }

// Registering the same observer twice leaves one entry. The entry goes into two places: the
// registry that delivers, and the local list that lets removeObserver find it again from a weak
// reference.
void ConversationStore::addObserver(std::weak_ptr<RQFSolvane::ConversationServiceObserver> observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_observerEntries)
        if (entry->names(observer))
            return;
    auto entry = std::make_shared<Observer>(std::move(observer));
    m_observerEntries.push_back(entry);
    m_observers.add(entry);
}

void ConversationStore::removeObserver(const std::weak_ptr<RQFSolvane::ConversationServiceObserver>& observer) {
    std::shared_ptr<Observer> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_observerEntries.begin(), m_observerEntries.end(),
                               [&](const std::shared_ptr<Observer>& e) { return e->names(observer); });
        if (it == m_observerEntries.end())
            return;
        entry = *it;
        m_observerEntries.erase(it);
    }
    // The registry is told after the mutex is released; the local shared pointer keeps the entry
    // alive until then.
    m_observers.remove(entry);
}

}  // namespace fw
