// What the plug-in asked of the framework, in order, and the answers a test or the demo set for it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneService.h"

namespace fw {

struct Call {
    std::string service;            // "MeetingSessionService"
    std::string operation;          // "joinMeeting"
    std::vector<std::string> args;  // as text; secrets are recorded as "<secure>"
};

class RQF_API CallLog {
public:
    void record(std::string service, std::string operation, std::vector<std::string> args = {});

    // name: an operation ("joinMeeting") or a qualified one ("MeetingSessionService::joinMeeting").
    size_t count(const std::string& name) const;
    // The arguments of the latest such call joined with ", "; "" when there was none.
    std::string last(const std::string& name) const;
    // Every such call, oldest first.
    std::vector<Call> of(const std::string& name) const;
    std::vector<Call> all() const;
    void clear();

private:
    static bool matches(const Call& call, const std::string& name);
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// Answers by operation name (qualified or not, as for CallLog); an operation without an answer gives the default.
class RQF_API Answers {
public:
    void set(const std::string& name, long long value);
    void unset(const std::string& name);
    bool getBool(const std::string& service, const std::string& operation, bool defaultValue) const;
    long long getInt(const std::string& service, const std::string& operation, long long defaultValue) const;

private:
    bool find(const std::string& service, const std::string& operation, long long& out) const;
    mutable std::mutex m_mutex;
    std::map<std::string, long long> m_values;
};

}  // namespace fw
