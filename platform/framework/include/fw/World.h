// The stand-in framework's state: what a test or the demo sets up and the plug-in reaches through services.
// Every service the plug-in knows is offered by type name from the start; a test withdraws one to see the plug-in
// without it. Every call the plug-in makes is recorded in calls(); answers come from answers() and the stores.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RQFSolvane/RQFSolvane.h"
#include "fw/CallLog.h"
#include "fw/Conversations.h"
#include "fw/Dispatcher.h"
#include "fw/MeetingWorld.h"

namespace fw {

class World;
class ContactStandIn;
class MeetingServiceStandIn;
class MeetingSessionStandIn;
class DesktopShareStandIn;
class MeetingAccountServiceStandIn;
class FeatureSetStandIn;

// The configuration values, keys and values as the configuration service has them.
class RQF_API ConfigStore {
public:
    void set(const std::u16string& key, const std::u16string& value);
    void unset(const std::u16string& key);
    // False when the key is not set.
    bool get(const std::u16string& key, std::u16string& value) const;
    bool isSet(const std::u16string& key) const;
    // Lines "key=value" in UTF-8; blank lines and lines starting with "#" are skipped. False when unreadable.
    bool loadFile(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::map<std::u16string, std::u16string> m_values;
};

struct ContactInfo {
    std::string uri;  // the instant-message address the contact is found by
    std::string email;
    std::string displayName;
    std::string subTitle;
    std::string imAddress;
    bool hasPresence = true;
    int presence = 2;  // 2 online
};

// Contacts, by address and by e-mail. Contacts handed out stay alive as long as the store.
class RQF_API ContactStore {
public:
    explicit ContactStore(World& world) : m_world(world) {}
    void add(const ContactInfo& info);
    // Changes the presence state (or removes the presence object when hasPresence is false) and fires the
    // contact's change notifier.
    void setPresence(const std::string& uri, bool hasPresence, int state);
    void setPhoto(const std::string& uri, const std::string& identifier, std::vector<unsigned char> image);
    // Runs the handlers subscribed on the contact's change notifier.
    void fireChange(const std::string& uri);
    // Drops every subscription on the contact's notifier, as the framework does when the contact goes away.
    void expireSubscriptions(const std::string& uri);
    // The contact behind an address, made on first use by the lookups; null for an unknown address.
    std::shared_ptr<ContactStandIn> find(const std::string& uri) const;
    std::shared_ptr<ContactStandIn> findByEmail(const std::string& email) const;
    // How many handlers are subscribed and connected on the contact's notifier.
    size_t subscriptionCount(const std::string& uri) const;

private:
    World& m_world;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<ContactStandIn>> m_contacts;
};

struct TelemetryField {
    std::string kind;  // "number", "string", "boolean"
    std::string key;
    std::string value;
    bool operator==(const TelemetryField&) const = default;
};

struct SentTelemetryRecord {
    std::string eventName;
    std::vector<TelemetryField> fields;  // in the order they were added
};

class RQF_API TelemetryStore {
public:
    void add(SentTelemetryRecord record);
    std::vector<SentTelemetryRecord> sent() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<SentTelemetryRecord> m_sent;
};

struct SentInstantMessageCommand {
    std::string address;
    int type = 0;
    std::string payload;
    std::string htmlBody;
    std::string plainText;
};

// Instant-message commands: those the plug-in sent, its receivers, and commands from other users.
class RQF_API InstantMessages {
public:
    explicit InstantMessages(Dispatcher& dispatcher) : m_receivers(dispatcher) {}

    std::vector<SentInstantMessageCommand> sent() const;
    // How many receivers are registered, and the types each asked for, in registration order.
    std::vector<std::vector<int>> registrations() const;
    // Hands a command to every receiver registered for its type, as if its sender had sent it.
    void deliver(const RQFSolvane::InstantMessageCommand& command);

private:
    friend class InstantMessageStandIn;
    CallbackRegistry<RQFSolvane::InstantMessageCommandReceivedCallback> m_receivers;
    mutable std::mutex m_mutex;
    std::vector<SentInstantMessageCommand> m_sent;
    std::vector<std::pair<const void*, std::vector<int>>> m_types;
};

// Per-address answers of the presence service.
class RQF_API PresenceAnswers {
public:
    void setCapability(const std::string& address, int capability, bool has);
    void setPolicy(const std::string& address, int policy, int value);
    void setPolicyFlag(const std::string& address, bool flag);
    bool capability(const std::string& address, int capability) const;  // false unless set
    int policy(const std::string& address, int policy) const;           // 0 unless set
    bool policyFlag(const std::string& address) const;                  // false unless set

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, bool> m_capabilities;
    std::map<std::pair<std::string, int>, int> m_policies;
    std::map<std::string, bool> m_flags;
};

struct DialedCall {
    std::shared_ptr<rqf::SecureString> number;  // as it reached the framework
    int kind = 0;
};

class RQF_API Telephony {
public:
    // No availability object: the framework cannot tell, which the plug-in reads as "no calls".
    void setAvailability(bool present, bool callEnabled);
    bool hasAvailability() const;
    bool callEnabled() const;
    std::vector<DialedCall> dialed() const;
    void addDialed(DialedCall call);

private:
    mutable std::mutex m_mutex;
    bool m_present = true;
    bool m_enabled = false;
    std::vector<DialedCall> m_dialed;
};

struct MeetingAccountInfo {
    std::string siteUrl;
    std::string userName;
    std::string password;  // kept by the stand-in; handed out as a secure string
    bool deletable = true;
    bool hasCredentials = true;
    int ssoState = 0;
    int serverType = 0;  // 0 meeting service, 1 on-premises server
};

class RQF_API World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    RQFSolvane::ServiceFactory& serviceFactory() { return m_serviceFactory; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    CallLog& calls() { return m_calls; }
    Answers& answers() { return m_answers; }

    // Withdraws a service from the factory (the object itself lives on, since callers keep plain pointers), or
    // offers it again. typeName as the factory knows it: "class RQFSolvane::MeetingService".
    void withdrawService(const std::string& typeName);
    void offerService(const std::string& typeName);

    // The signed-in user's name; empty: the contact service has no client user.
    void signedInUser(const std::string& userName);
    std::string signedInUser() const;
    // The user's accounts by type (1200, 1201).
    void account(int type, const std::string& userName);
    void removeAccount(int type);
    bool findAccount(int type, std::string& userName) const;

    ConfigStore& config() { return m_config; }
    ContactStore& contacts() { return m_contacts; }
    TelemetryStore& telemetry() { return m_telemetry; }
    InstantMessages& instantMessages() { return m_instantMessages; }
    PresenceAnswers& presence() { return m_presence; }
    Telephony& telephony() { return m_telephony; }
    MeetingWorld& meetings() { return m_meetings; }
    ConversationStore& conversations() { return m_conversations; }

    // Meeting-site accounts of the meeting-account service; the first is the default one.
    void meetingAccounts(std::vector<MeetingAccountInfo> accounts);
    std::vector<MeetingAccountInfo> meetingAccounts() const;
    // The service's single state behind isAccountUsable and isAccountReady.
    void meetingAccountUsable(bool usable);
    bool meetingAccountUsable() const;

    // The stand-in services, for tests and helpers that raise their events.
    MeetingServiceStandIn& meetingService() { return *m_meetingService; }
    MeetingSessionStandIn& meetingSession() { return *m_meetingSession; }
    DesktopShareStandIn& desktopShare() { return *m_desktopShare; }
    MeetingAccountServiceStandIn& meetingAccountService() { return *m_meetingAccountService; }
    FeatureSetStandIn& featureSets() { return *m_featureSets; }

    std::recursive_mutex& lock() { return m_lock; }

private:
    friend class MeetingServiceStandIn;
    friend class SystemStandIn;

    mutable std::recursive_mutex m_lock;
    Dispatcher m_dispatcher;
    CallLog m_calls;
    Answers m_answers;
    RQFSolvane::ServiceFactory m_serviceFactory;
    ConfigStore m_config;
    ContactStore m_contacts{*this};
    TelemetryStore m_telemetry;
    InstantMessages m_instantMessages{m_dispatcher};
    PresenceAnswers m_presence;
    Telephony m_telephony;
    MeetingWorld m_meetings;
    ConversationStore m_conversations{*this};

    std::string m_userName;
    std::map<int, std::string> m_accounts;
    std::vector<MeetingAccountInfo> m_meetingAccounts;
    bool m_meetingAccountUsable = false;

    std::map<std::string, std::shared_ptr<RQFSolvane::SolvaneService>> m_services;
    std::shared_ptr<MeetingServiceStandIn> m_meetingService;
    std::shared_ptr<MeetingSessionStandIn> m_meetingSession;
    std::shared_ptr<DesktopShareStandIn> m_desktopShare;
    std::shared_ptr<MeetingAccountServiceStandIn> m_meetingAccountService;
    std::shared_ptr<FeatureSetStandIn> m_featureSets;
};

}  // namespace fw
