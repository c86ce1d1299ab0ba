/*
 * Holds the in-memory state behind the framework services: configuration, contacts, sent
 * telemetry, instant messages, presence answers and telephony. Setters fill a store and getters
 * hand back copies or shared pointers, with the store's mutex held just for the access itself.
 * Work that may call out to other code, such as a contact's change event or a message delivery,
 * runs after that mutex is released. Instant messages need two structures to agree: the receiver
 * list and the types recorded under each receiver's address.
 */
#include <algorithm>
#include <fstream>

#include "fw/StandIns.h"
#include "win32/utf.h"

namespace fw {

// ---- configuration ----

void ConfigStore::set(const std::u16string& key, const std::u16string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

void ConfigStore::unset(const std::u16string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

bool ConfigStore::get(const std::u16string& key, std::u16string& value) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    value = it->second;
    return true;
}

bool ConfigStore::isSet(const std::u16string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

// Returns false just when the file can't be opened; unusable lines are skipped without affecting
// the result. Each entry goes through set(), which takes the lock per line, so a concurrent reader
// can see a half-loaded file, and a repeated key keeps its last value.
bool ConfigStore::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so a CRLF file leaves the '\r' on the line, where it would become
        // part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c", "a=" gives an
        // empty value, and "=x" is skipped. Spaces are not trimmed.
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        set(win32::Utf8ToUtf16(line.substr(0, eq)), win32::Utf8ToUtf16(line.substr(eq + 1)));
    }
    return true;
}

// ---- contacts ----

void ContactStore::add(const ContactInfo& info) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A URI occurs once in the list. Adding a known one updates its presence on the existing
    // object, so pointers already handed out stay current; the other fields of info are ignored
    // and no change event is fired.
    for (auto& contact : m_contacts) {
        if (contact->getUri() == info.uri) {
            contact->setPresence(info.hasPresence, info.presence);
            return;
        }
    }
    m_contacts.push_back(std::make_shared<ContactStandIn>(m_world, info));
}

std::shared_ptr<ContactStandIn> ContactStore::find(const std::string& uri) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& contact : m_contacts)
        if (contact->getUri() == uri)
            return contact;
    return nullptr;
}

std::shared_ptr<ContactStandIn> ContactStore::findByEmail(const std::string& email) const {
    // Without the empty check, searching for "" would return the first contact that has no email.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& contact : m_contacts)
        if (!email.empty() && contact->info().email == email)
            return contact;
    return nullptr;
}

void ContactStore::setPresence(const std::string& uri, bool hasPresence, int state) {
    // find() has released m_mutex by now, so a change handler can call back into this store
    // without deadlocking. Presence is set before the event so that handlers read the new state.
    if (auto contact = find(uri)) {
        contact->setPresence(hasPresence, state);
        contact->fireChange();
    }
}

void ContactStore::setPhoto(const std::string& uri, const std::string& identifier, std::vector<unsigned char> image) {
    if (auto contact = find(uri))
        contact->setPhoto(identifier, std::move(image));
}

void ContactStore::fireChange(const std::string& uri) {
    if (auto contact = find(uri))
        contact->fireChange();
}

void ContactStore::expireSubscriptions(const std::string& uri) {
    if (auto contact = find(uri))
        contact->expireSubscriptions();
}

size_t ContactStore::subscriptionCount(const std::string& uri) const {
    auto contact = find(uri);
    // An unknown URI and a contact without subscriptions both give 0.
    return contact ? contact->subscriptionCount() : 0;
}

// ---- telemetry ----

void TelemetryStore::add(SentTelemetryRecord record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.push_back(std::move(record));
}

std::vector<SentTelemetryRecord> TelemetryStore::sent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void TelemetryStore::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

// ---- instant messages ----

std::vector<SentInstantMessageCommand> InstantMessages::sent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

std::vector<std::vector<int>> InstantMessages::registrations() const {
    // The result follows the order of the receivers, not of m_types, and a receiver without a type
    // entry adds nothing.
    std::vector<std::vector<int>> out;
    auto receivers = m_receivers.snapshot();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& receiver : receivers)
        for (auto& entry : m_types)
            if (entry.first == receiver.get())
                out.push_back(entry.second);
    return out;
}

void InstantMessages::deliver(const RQFSolvane::InstantMessageCommand& command) {
    // The filter works on a copy of the type lists, so m_mutex is not held while receivers run,
    // and the shared pointer keeps the copy alive as long as the filter exists. With the list {3,
    // 5}, a command of type 5 passes and one of type 4 doesn't; an empty list lets nothing
    // through.
    auto types = std::make_shared<std::vector<std::pair<const void*, std::vector<int>>>>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *types = m_types;
    }
    m_receivers.deliverIf(
        [types, type = command.type](RQFSolvane::InstantMessageCommandReceivedCallback& receiver) {
            for (auto& entry : *types)
                if (entry.first == &receiver)
                    return std::find(entry.second.begin(), entry.second.end(), type) != entry.second.end();
            return false;
        },
        [command](RQFSolvane::InstantMessageCommandReceivedCallback& receiver) {
            receiver.onInstantMessageCommandReceived(command);
        });
}

// ---- presence ----

void PresenceAnswers::setCapability(const std::string& address, int capability, bool has) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capabilities[{address, capability}] = has;
}

void PresenceAnswers::setPolicy(const std::string& address, int policy, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_policies[{address, policy}] = value;
}

void PresenceAnswers::setPolicyFlag(const std::string& address, bool flag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags[address] = flag;
}

bool PresenceAnswers::capability(const std::string& address, int capability) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_capabilities.find({address, capability});
    // An address never configured answers the same as one set to false.
    return it != m_capabilities.end() && it->second;
}

int PresenceAnswers::policy(const std::string& address, int policy) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_policies.find({address, policy});
    // 0 stands for "not set" as well as for a stored 0.
    return it == m_policies.end() ? 0 : it->second;
}

bool PresenceAnswers::policyFlag(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_flags.find(address);
    return it != m_flags.end() && it->second;
}

// ---- telephony ----

void Telephony::setAvailability(bool present, bool callEnabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = present;
    m_enabled = callEnabled;
}

bool Telephony::hasAvailability() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present;
}

bool Telephony::callEnabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

std::vector<DialedCall> Telephony::dialed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dialed;
}

void Telephony::addDialed(DialedCall call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dialed.push_back(std::move(call));
}

}  // namespace fw
