/*
 * Builds an in-memory set of services around one World, so that client code can look a service up
 * by type name and get answers configured beforehand. A typical service call writes itself to the
 * world's call log, then reads from or adds to one of the world's stores; the service classes keep
 * little state of their own. The World constructor creates the services and registers them with
 * the factory, and withdrawService and offerService later hide and restore those same objects. The
 * services hold a plain reference to the World, so it must outlive their use.
 */
#include "fw/World.h"

#include <algorithm>

#include "fw/StandIns.h"
#include "win32/utf.h"

namespace fw {

namespace {

using namespace RQFSolvane;

// Comma-separated without a trailing comma: {1, 2, 3} gives "1,2,3", and an empty list gives an
// empty string.
std::string Join(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

class ConfigValueImpl : public ConfigValue {
public:
    explicit ConfigValueImpl(std::u16string value) : m_value(std::move(value)) {}
    std::u16string getValue() override { return m_value; }

private:
    std::u16string m_value;
};

class ConfigStandIn : public ConfigService {
public:
    explicit ConfigStandIn(World& world) : m_world(world) {}
    std::shared_ptr<ConfigValue> getConfig(std::u16string key) override {
        m_world.calls().record("ConfigService", "getConfig", {win32::Utf16ToUtf8(key)});
        // An unset key returns null, while a key set to an empty string returns an object holding
        // that empty string. The object owns its own copy, so a later setConfig doesn't change a
        // value already handed out.
        std::u16string value;
        if (!m_world.config().get(key, value))
            return nullptr;
        return std::make_shared<ConfigValueImpl>(value);
    }
    bool setConfig(std::u16string key, std::u16string value) override {
        m_world.calls().record("ConfigService", "setConfig", {win32::Utf16ToUtf8(key), win32::Utf16ToUtf8(value)});
        m_world.config().set(key, value);
        return true;
    }

private:
    World& m_world;
};

class ClientUserImpl : public ClientUser {
public:
    explicit ClientUserImpl(std::string name) : m_name(std::move(name)) {}
    std::string getUserName() override { return m_name; }

private:
    std::string m_name;
};

class ContactServiceStandIn : public ContactService {
public:
    explicit ContactServiceStandIn(World& world) : m_world(world) {}
    std::shared_ptr<ClientUser> getClientUser() override {
        m_world.calls().record("ContactService", "getClientUser");
        // The name is read before m_mutex is taken, so the world's lock and this one are not held
        // together.
        std::string name = m_world.signedInUser();
        if (name.empty())
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Repeated calls return the same object while the name stays the same. A different name
        // creates a new object, and earlier holders keep the old name.
        if (!m_user || m_user->getUserName() != name) {
            m_user = std::make_shared<ClientUserImpl>(name);
            m_handedOut.push_back(m_user);
        }
        return m_user;
    }
    std::shared_ptr<Contact> FindOrCreateContactByUri(std::string uri) override {
        m_world.calls().record("ContactService", "FindOrCreateContactByUri", {uri});
        // Looks up and never creates, whatever the method name suggests: an unknown URI gives
        // null, so a contact has to be added to the store first.
        return m_world.contacts().find(uri);
    }
    std::shared_ptr<Contact> FindOrCreateContactByEmailAddress(std::string email) override {
        m_world.calls().record("ContactService", "FindOrCreateContactByEmailAddress", {email});
        return m_world.contacts().findByEmail(email);
    }

private:
    World& m_world;
    std::mutex m_mutex;
    std::shared_ptr<ClientUser> m_user;
    // Keeps replaced user objects alive as long as this service, even when callers drop theirs.
    // Signing in as A, then B, then A again, with a call after each, leaves three entries.
    std::vector<std::shared_ptr<ClientUser>> m_handedOut;
};

class CallAvailabilityImpl : public CallAvailability {
public:
    explicit CallAvailabilityImpl(World& world) : m_world(world) {}
    bool isCallEnabled() override {
        m_world.calls().record("CallAvailability", "isCallEnabled");
        return m_world.telephony().callEnabled();
    }

private:
    World& m_world;
};

class TelephonyStandIn : public TelephonyService {
public:
    explicit TelephonyStandIn(World& world) : m_world(world), m_availability(std::make_shared<CallAvailabilityImpl>(world)) {}
    std::shared_ptr<CallAvailability> getCallAvailability() override {
        m_world.calls().record("TelephonyService", "getCallAvailability");
        // The same availability object is returned each time; the store decides whether the caller
        // sees it or null. Whether calling is enabled is a separate flag, read when isCallEnabled
        // is called.
        return m_world.telephony().hasAvailability() ? m_availability : nullptr;
    }
    bool dial(const rqf::SecureString& number, int kind) override {
        // The call log gets a fixed text in place of the number, so the number doesn't end up
        // there in plain form; the dialed list receives a copy of the secure string instead.
        m_world.calls().record("TelephonyService", "dial", {"<secure>", std::to_string(kind)});
        m_world.telephony().addDialed({std::make_shared<rqf::SecureString>(number), kind});
        return true;
    }

private:
    World& m_world;
    std::shared_ptr<CallAvailability> m_availability;
};

class TelemetryRecordImpl : public TelemetryRecord {
public:
    // Values are kept as text next to their kind, so 42 is stored as "number" and "42".
    void addNumber(std::string key, int32_t value) override { add("number", std::move(key), std::to_string(value)); }
    void addString(std::string key, std::string value) override { add("string", std::move(key), std::move(value)); }
    // The boolean arrives as text and is stored as given, without being parsed or normalised.
    void addBoolean(std::string key, std::string value) override { add("boolean", std::move(key), std::move(value)); }
    std::vector<TelemetryField> fields() {
        // Returns a copy under the lock, so the caller can walk it while other threads add fields.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fields;
    }

private:
    void add(const char* kind, std::string key, std::string value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fields.push_back({kind, std::move(key), std::move(value)});
    }
    std::mutex m_mutex;
    std::vector<TelemetryField> m_fields;
};

class TelemetryStandIn : public TelemetryService {
public:
    explicit TelemetryStandIn(World& world) : m_world(world) {}
    std::shared_ptr<TelemetryRecord> createRecord() override {
        m_world.calls().record("TelemetryService", "createRecord");
        return std::make_shared<TelemetryRecordImpl>();
    }
    void sendRecord(std::shared_ptr<TelemetryRecord> record, std::string eventName) override {
        m_world.calls().record("TelemetryService", "sendRecord", {eventName});
        // The cast also yields null for a null record, so that case is dropped by the same test.
        // The call has been logged by then, so the log can show a send that telemetry doesn't
        // hold.
        auto* impl = dynamic_cast<TelemetryRecordImpl*>(record.get());
        if (!impl)
            return;  // not one of ours: the framework drops it
        // The fields are copied at this moment: additions made to the record after sending don't
        // reach the stored entry, and sending one record twice stores two entries.
        m_world.telemetry().add({std::move(eventName), impl->fields()});
    }

private:
    World& m_world;
};

class PresenceStandIn : public PresenceService {
public:
    explicit PresenceStandIn(World& world) : m_world(world) {}
    bool hasCapability(int capability, std::string address) override {
        m_world.calls().record("PresenceService", "hasCapability", {std::to_string(capability), address});
        return m_world.presence().capability(address, capability);
    }
    int getContactPolicy(int policy, std::string address) override {
        m_world.calls().record("PresenceService", "getContactPolicy", {std::to_string(policy), address});
        return m_world.presence().policy(address, policy);
    }
    bool getContactPolicyFlag(std::string address) override {
        m_world.calls().record("PresenceService", "getContactPolicyFlag", {address});
        return m_world.presence().policyFlag(address);
    }

private:
    World& m_world;
};

}  // namespace

class AccountImpl : public Account {
public:
    explicit AccountImpl(std::string name) : m_name(std::move(name)) {}
    std::string getUserName() override { return m_name; }

private:
    std::string m_name;
};

// Answers account lookups from the world's table of types and names. Unlike the client user, an
// account is not cached: each successful call makes a new object, so callers must not compare
// accounts by pointer.
class SystemStandIn : public SystemService {
public:
    explicit SystemStandIn(World& world) : m_world(world) {}
    std::shared_ptr<FeatureSetManager> getFeatureSetManager() override {
        m_world.calls().record("SystemService", "getFeatureSetManager");
        return m_world.m_featureSets;
    }
    std::shared_ptr<Account> getAccount(int type) override {
        m_world.calls().record("SystemService", "getAccount", {std::to_string(type)});
        std::string name;
        // A type without an account gives null, and nothing is added to the list below.
        if (!m_world.findAccount(type, name))
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto account = std::make_shared<AccountImpl>(name);
        // The extra reference keeps the account alive for the lifetime of this service, so the
        // list grows by one with each successful call.
        m_handedOut.push_back(account);
        return account;
    }

private:
    World& m_world;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Account>> m_handedOut;
};

// ---- instant messages (a friend of InstantMessages) ----

class ChatImpl : public InstantMessageConversation {
public:
    ChatImpl(int id, int type) : m_id(id), m_type(type) {}
    std::string getId() override { return ConversationStore::identity(m_id); }
    int getType() override { return m_type; }

private:
    int m_id;
    int m_type;
};

// Writes straight into InstantMessages, using that store's own mutex, so its sent(),
// registrations() and deliver() see consistent data. Sending just records the command; it isn't
// passed to registered receivers, which are reached through deliver().
class InstantMessageStandIn : public InstantMessageConversationService {
public:
    explicit InstantMessageStandIn(World& world) : m_world(world), m_store(world.instantMessages()) {}

    bool sendInstantMessageCommand(std::string address, int type, std::string payload, std::string htmlBody,
                                   std::string plainText) override {
        m_world.calls().record("InstantMessageConversationService", "sendInstantMessageCommand",
                               {address, std::to_string(type), payload, htmlBody, plainText});
        std::lock_guard<std::mutex> lock(m_store.m_mutex);
        m_store.m_sent.push_back({address, type, payload, htmlBody, plainText});
        return true;
    }
    void addInstantMessageCommandReceivedCallback(std::shared_ptr<InstantMessageCommandReceivedCallback> callback,
                                                  std::shared_ptr<std::vector<int>> types) override {
        // A null type list counts as an empty one. Such a callback is registered but receives no
        // commands, since deliver() needs the type to be in the list.
        std::vector<int> list = types ? *types : std::vector<int>();
        m_world.calls().record("InstantMessageConversationService", "addInstantMessageCommandReceivedCallback",
                               {Join(list)});
        // A null callback is logged and then ignored, so m_types has no entry with a null key.
        if (!callback)
            return;
        {
            std::lock_guard<std::mutex> lock(m_store.m_mutex);
            auto& entries = m_store.m_types;
            // Entries are keyed by the callback's address, and registering again replaces the list
            // instead of extending it: {1, 2} followed by {3} leaves {3}.
            auto it = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == callback.get(); });
            if (it == entries.end())
                entries.emplace_back(callback.get(), list);
            else
                it->second = list;
        }
        // Added after the types are stored, so a receiver that appears in a snapshot already has
        // its list for registrations() to find. The store's mutex is released first, so it isn't
        // held during this call.
        m_store.m_receivers.add(callback);
    }
    void removeInstantMessageCommandReceivedCallback(
        std::shared_ptr<InstantMessageCommandReceivedCallback> callback) override {
        m_world.calls().record("InstantMessageConversationService", "removeInstantMessageCommandReceivedCallback");
        // Undoes the registration in reverse order: the receiver goes first, then its types, so a
        // listed receiver isn't left without its types in between.
        m_store.m_receivers.remove(callback);
        std::lock_guard<std::mutex> lock(m_store.m_mutex);
        auto& entries = m_store.m_types;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == callback.get(); }),
                      entries.end());
    }
    void openChat(std::string address) override {
        // Has no effect beyond the log entry, which is how a caller can check that the chat was
        // requested.
        m_world.calls().record("InstantMessageConversationService", "openChat", {address});
    }
    void openConversationBySessionName(std::string sessionName) override {
        m_world.calls().record("InstantMessageConversationService", "openConversationBySessionName", {sessionName});
    }
    // A known conversation's chat object: type 1 for a conversation of many (a group chat or a persistent chat
    // room), 0 for a one-to-one chat.
    std::shared_ptr<InstantMessageConversation> getConversationById(int conversationId) override {
        m_world.calls().record("InstantMessageConversationService", "getConversationById",
                               {std::to_string(conversationId)});
        fw::ConversationInfo info;
        if (!m_world.conversations().find(conversationId, info))
            return nullptr;
        return std::make_shared<ChatImpl>(conversationId, info.kind == fw::ConversationKind::OneToOne ? 0 : 1);
    }
    std::shared_ptr<SolvaneBusinessObject> getRestrictedConversation(int conversationId) override {
        m_world.calls().record("InstantMessageConversationService", "getRestrictedConversation",
                               {std::to_string(conversationId)});
        fw::ConversationInfo info;
        // Null covers both an unknown conversation and a known one whose restrictedConversation
        // flag is off.
        if (!m_world.conversations().find(conversationId, info) || !info.restrictedConversation)
            return nullptr;
        // The type is fixed at 0 here, even for a group conversation; getConversationById derives
        // it from the kind instead.
        return std::make_shared<ChatImpl>(conversationId, 0);
    }
    std::shared_ptr<SolvaneBusinessObject> getRestrictedSession(int conversationId) override {
        m_world.calls().record("InstantMessageConversationService", "getRestrictedSession",
                               {std::to_string(conversationId)});
        fw::ConversationInfo info;
        // Same pattern as getRestrictedConversation, but it depends on the separate
        // restrictedSession flag, so one lookup can succeed while the other gives null.
        if (!m_world.conversations().find(conversationId, info) || !info.restrictedSession)
            return nullptr;
        return std::make_shared<ChatImpl>(conversationId, 0);
    }

private:
    World& m_world;
    InstantMessages& m_store;
};

// ---- conversations ----

class ConversationStandIn : public ConversationService {
public:
    explicit ConversationStandIn(World& world) : m_world(world) {}
    void addObserver(std::weak_ptr<ConversationServiceObserver> observer) override {
        m_world.calls().record("ConversationService", "addObserver");
        m_world.conversations().addObserver(std::move(observer));
    }
    void removeObserver(std::weak_ptr<ConversationServiceObserver> observer) override {
        m_world.calls().record("ConversationService", "removeObserver");
        m_world.conversations().removeObserver(observer);
    }
    std::weak_ptr<Conversation> getConversationById(int conversationId) override {
        m_world.calls().record("ConversationService", "getConversationById", {std::to_string(conversationId)});
        // The weak pointer keeps nothing alive, so callers have to lock it and check the result
        // before each use.
        return m_world.conversations().conversation(conversationId);
    }

private:
    World& m_world;
};

// ---- the world ----

World::World() {
    // The services receive *this while the constructor body is still running. That works because
    // the data members are already constructed by then, which InstantMessageStandIn relies on when
    // it fetches its store in its own constructor.
    m_meetingService = std::make_shared<MeetingServiceStandIn>(*this);
    m_meetingSession = makeMeetingSession(*this);
    m_desktopShare = std::make_shared<DesktopShareStandIn>(*this);
    m_meetingAccountService = std::make_shared<MeetingAccountServiceStandIn>(*this);
    m_featureSets = std::make_shared<FeatureSetStandIn>(*this);

    // m_services is the full set and stays unchanged by withdrawals, while m_serviceFactory holds
    // what clients can currently find. A new service must be put in this map before the loop
    // below, or it isn't registered.
    m_services[ConfigService::typeName()] = std::make_shared<ConfigStandIn>(*this);
    m_services[ContactService::typeName()] = std::make_shared<ContactServiceStandIn>(*this);
    m_services[ConversationService::typeName()] = std::make_shared<ConversationStandIn>(*this);
    m_services[MeetingService::typeName()] = m_meetingService;
    m_services[TelephonyService::typeName()] = std::make_shared<TelephonyStandIn>(*this);
    m_services[PresenceService::typeName()] = std::make_shared<PresenceStandIn>(*this);
    m_services[SystemService::typeName()] = std::make_shared<SystemStandIn>(*this);
    m_services[InstantMessageConversationService::typeName()] = std::make_shared<InstantMessageStandIn>(*this);
    m_services[TelemetryService::typeName()] = std::make_shared<TelemetryStandIn>(*this);
    for (auto& [name, service] : m_services)
        m_serviceFactory.registerService(name, service);
}

World::~World() = default;

// Registering null removes the name from the factory, but m_services still owns the object.
// Clients that fetched the service earlier can go on using it.
void World::withdrawService(const std::string& typeName) { m_serviceFactory.registerService(typeName, nullptr); }

void World::offerService(const std::string& typeName) {
    // Restores the original instance with whatever state it has gathered. A name that isn't in the
    // map is ignored, and offering a service that is already registered changes nothing.
    auto it = m_services.find(typeName);
    if (it != m_services.end())
        m_serviceFactory.registerService(typeName, it->second);
}

void World::signedInUser(const std::string& userName) {
    // The mutex is recursive, so a thread that already holds it can call these accessors without
    // blocking itself.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An empty name means that nobody is signed in: getClientUser then returns null.
    m_userName = userName;
}

std::string World::signedInUser() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_userName;
}

void World::account(int type, const std::string& userName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // One name is kept per type, so a second call for the same type replaces the first.
    m_accounts[type] = userName;
}

void World::removeAccount(int type) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_accounts.erase(type);
}

bool World::findAccount(int type, std::string& userName) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // On false, userName is left untouched, so callers must check the result before using it.
    auto it = m_accounts.find(type);
    if (it == m_accounts.end())
        return false;
    userName = it->second;
    return true;
}

void World::meetingAccounts(std::vector<MeetingAccountInfo> accounts) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_meetingAccounts = std::move(accounts);
}

std::vector<MeetingAccountInfo> World::meetingAccounts() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_meetingAccounts;
}

void World::meetingAccountUsable(bool usable) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_meetingAccountUsable = usable;
}

bool World::meetingAccountUsable() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_meetingAccountUsable;
}

}  // namespace fw
