/*
 * Holds the demo's console output and the one failure a step may leave behind. Steps report
 * through check(), which keeps the first failure until takeFailure() collects and clears it.
 * showNewCalls() walks the framework's call log from where it last stopped, filters it unless
 * tracing is on, folds repeats and prints through printBlock(). The state is global to the
 * process, so all step classes share it.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace demo {

namespace {

bool g_tracing = false;
std::string g_failure;
// Position in the framework's call log; calls before it have been printed or filtered out.
size_t g_callsShown = 0;

// Operations whose call is the point of a step; the rest (getters, callbacks, configuration reads) are tracing.
// The instant messages and e-mails the reminders send are printed whole by their step.
const char* const kMeaningful[] = {
    "joinMeeting",       "startInstantMeeting", "reInviteToMeeting",          "startOrJoin",
    "startDesktopShare", "stopDesktopShare",    "acceptDSInvitation",         "setMeetingAccount",
    "deleteMeetingAccount", "setSSOTicket",     "checkSSOSite",               "dial",
    "openConversationBySessionName", "showMeetNowOptions",
    "listMeetings",      "refreshMeetings",     "setConfig",
};

bool meaningful(const std::string& operation) {
    return std::any_of(std::begin(kMeaningful), std::end(kMeaningful),
                       [&](const char* name) { return operation == name; });
}

}  // namespace

bool tracing() { return g_tracing; }
void setTracing(bool on) { g_tracing = on; }

// An empty g_failure means that nothing failed, so the text passed must not be empty.
bool check(bool ok, const std::string& what) {
    if (!ok && g_failure.empty())
        g_failure = what;
    return ok;
}

std::string takeFailure() {
    std::string failure;
    failure.swap(g_failure);
    return failure;
}

void printBlock(const std::string& label, const std::string& text) {
    const std::string indent(label.size(), ' ');
    size_t start = 0;
    bool first = true;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A final line break leaves an empty last piece, which is not printed: "a\n" gives one
        // line. An empty text is still printed as the bare label, because its only piece is also
        // the first.
        if (!(end == std::string::npos && line.empty() && !first))
            std::printf("%s%s\n", first ? label.c_str() : indent.c_str(), line.c_str());
        first = false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

std::string withoutAccessMarks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after a mark is copied unseen, so "&Join" gives "Join" and "A && B" gives
        // "A & B"; a lone mark at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

void showNewCalls(host::Client& client) {
    const std::vector<fw::Call> calls = client.framework().calls().all();
    std::vector<std::string> asked;
    for (; g_callsShown < calls.size(); ++g_callsShown) {
        const fw::Call& c = calls[g_callsShown];
        // A filtered call still moves the position on, so turning tracing on later does not bring
        // it back.
        if (!g_tracing && !meaningful(c.operation))
            continue;
        std::string text = c.service + "::" + c.operation + "(";
        for (size_t i = 0; i < c.args.size(); ++i)
            text += (i ? ", " : "") + c.args[i];
        asked.push_back(text + ")");
    }
    const std::string label = g_tracing ? "   framework asked: " : "   framework: ";
    // A run of the same call, or of the same two calls, is shown once with its count.
    for (size_t i = 0; i < asked.size();) {
        size_t period = 1, times = 1;
        // Single calls are tried before pairs. For A B A B, period 1 finds no repeat and period 2
        // finds two, so A and B are printed once with "those two 2 times" and i moves on by 4. A B
        // A is too short for a second pair and is printed call by call.
        for (size_t p : {size_t(1), size_t(2)}) {
            size_t n = 1;
            while (i + (n + 1) * p <= asked.size() &&
                   std::equal(asked.begin() + i, asked.begin() + i + p, asked.begin() + i + n * p))
                ++n;
            if (n > 1) {
                period = p;
                times = n;
                break;
            }
        }
        for (size_t k = 0; k < period; ++k)
            printBlock(label, asked[i + k]);
        if (times > 1)
            std::printf("      (%s %zu times)\n", period == 1 ? "that" : "those two", times);
        i += period * times;
    }
}

}  // namespace demo
