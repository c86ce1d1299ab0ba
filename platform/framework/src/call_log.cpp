/*
 * Keeps a mutex-guarded list of recorded calls and a table of preset return values. Calls are
 * appended in order and looked up by name through one shared matching rule, while the typed
 * getters of the table go through one lookup that falls back to the caller's default. Queries
 * return copies, so a result does not change when later calls are recorded.
 */
#include "fw/CallLog.h"

namespace fw {

// A name containing "::" has to equal service and operation together; a bare name matches that
// operation in whichever service recorded it. So "refresh" matches a call recorded as "Contact",
// "refresh", and so does "Contact::refresh", but "Other::refresh" does not.
bool CallLog::matches(const Call& call, const std::string& name) {
    if (name.find("::") != std::string::npos)
        return call.service + "::" + call.operation == name;
    return call.operation == name;
}

void CallLog::record(std::string service, std::string operation, std::vector<std::string> args) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({std::move(service), std::move(operation), std::move(args)});
}

size_t CallLog::count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Call& call : m_calls)
        n += matches(call, name);
    return n;
}

std::string CallLog::last(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Searches from the newest call backwards. A matching call without arguments yields the same
    // empty string as no match, so use count to tell them apart.
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if (!matches(*it, name))
            continue;
        std::string text;
        for (size_t i = 0; i < it->args.size(); ++i) {
            if (i)
                text += ", ";
            text += it->args[i];
        }
        return text;
    }
    return std::string();
}

std::vector<Call> CallLog::of(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Call> out;
    for (const Call& call : m_calls)
        if (matches(call, name))
            out.push_back(call);
    return out;
}

std::vector<Call> CallLog::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void CallLog::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void Answers::set(const std::string& name, long long value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[name] = value;
}

void Answers::unset(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(name);
}

// A value set for "service::operation" wins over one set for the bare operation. When neither
// exists, out is left untouched, so callers may read it only after true.
bool Answers::find(const std::string& service, const std::string& operation, long long& out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(service + "::" + operation);
    if (it == m_values.end())
        it = m_values.find(operation);
    if (it == m_values.end())
        return false;
    out = it->second;
    return true;
}

bool Answers::getBool(const std::string& service, const std::string& operation, bool defaultValue) const {
    long long value;
    return find(service, operation, value) ? value != 0 : defaultValue;
}

long long Answers::getInt(const std::string& service, const std::string& operation, long long defaultValue) const {
    long long value;
    return find(service, operation, value) ? value : defaultValue;
}

}  // namespace fw
