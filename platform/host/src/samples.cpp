/*
 * Fills a world from world.txt, meetings.txt, contacts.txt and config.txt in one folder. For the
 * first three, readBlocks() parses the whole file into blocks, and a Reader then runs each entry
 * through a table that maps keys to setters. The config file is loaded by the world's own config
 * object. A failure puts a message with the path into the error string and returns false up to
 * loadSamples(), which stops there; what the world already received stays in it.
 */
#include "host/Samples.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <windows.h>

#include "win32/utf.h"

namespace host {

namespace {

// Removes spaces and tabs at both ends only; text made of nothing else becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Parts are trimmed and empty ones dropped, so "a, ,b," gives "a" and "b".
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);) {
        part = trim(part);
        if (!part.empty())
            out.push_back(part);
    }
    return out;
}

struct Entry {
    std::string key;
    std::string value;
    // The line number, counted from 1, is kept so that errors found after parsing can still point
    // into the file.
    int line = 0;
};

struct Block {
    std::string name;
    int line = 0;
    std::vector<Entry> entries;
};

// Reads "[name]" blocks of "key = value" lines.
bool readBlocks(const std::string& path, std::vector<Block>& blocks, std::string& error) {
    // Binary mode leaves the line endings as they are; a carriage return is removed by hand below,
    // so both common endings work.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // This must come before trim(), which doesn't remove carriage returns and would leave one
        // at the end of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // The length test refuses "[]", which has no name between the brackets.
            if (line.back() != ']' || line.size() < 3) {
                error = path + ":" + std::to_string(number) + ": a block name is written [name]";
                return false;
            }
            blocks.push_back({trim(line.substr(1, line.size() - 2)), number, {}});
            continue;
        }
        // The first equals sign separates key and value, so "key = a=b" has the value "a=b". The
        // line is already trimmed, so a sign at position 0 means that the key is missing. An empty
        // value is accepted.
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = path + ":" + std::to_string(number) + ": expected key = value";
            return false;
        }
        if (blocks.empty()) {
            error = path + ":" + std::to_string(number) + ": a value before any [block]";
            return false;
        }
        blocks.back().entries.push_back({trim(line.substr(0, eq)), trim(line.substr(eq + 1)), number});
    }
    return true;
}

// Converts entry values and words the errors for one file. It holds a reference to the caller's
// error string, which must outlive it. Both fail() overloads return false, so a setter can report
// and stop in one statement.
class Reader {
public:
    Reader(std::string path, std::string& error) : m_path(std::move(path)), m_error(error) {}

    bool fail(const Entry& e, const std::string& what) {
        m_error = m_path + ":" + std::to_string(e.line) + ": " + e.key + ": " + what;
        return false;
    }
    bool fail(const Block& b, const std::string& what) {
        m_error = m_path + ":" + std::to_string(b.line) + ": [" + b.name + "]: " + what;
        return false;
    }

    // The words are matched exactly in lower case, and out is untouched when none fits.
    bool flag(const Entry& e, bool& out) {
        if (e.value == "yes" || e.value == "true") {
            out = true;
            return true;
        }
        if (e.value == "no" || e.value == "false") {
            out = false;
            return true;
        }
        return fail(e, "expected yes or no");
    }
    bool number(const Entry& e, int& out) {
        try {
            size_t used = 0;
            out = std::stoi(e.value, &used);
            // stoi stops at the first character that isn't part of the number: for "12x" it uses 2
            // of 3 characters, so the value is refused although out already holds 12. An empty or
            // too large value throws and ends in the same message.
            if (used == e.value.size())
                return true;
        } catch (...) {
        }
        return fail(e, "expected a number");
    }
    bool time(const Entry& e, int64_t& out) {
        int y, mo, d, h, mi;
        // The first space divides date and time, and further spaces before the time are trimmed.
        // Both parts are checked before the conversion, so it gets only valid numbers.
        size_t space = e.value.find(' ');
        if (space == std::string::npos || !parseDate(e.value.substr(0, space), y, mo, d) ||
            !parseClockTime(trim(e.value.substr(space + 1)), h, mi))
            return fail(e, "expected YYYY-MM-DD HH:MM");
        out = fw::localSeconds(y, mo, d, h, mi);
        return true;
    }

    // Runs the block's entries through the table of keys.
    bool apply(const Block& b, const std::map<std::string, std::function<bool(const Entry&)>>& keys) {
        // Entries run in file order, so a repeated key overwrites the earlier value where its
        // setter assigns. Processing stops at the first failure.
        for (const Entry& e : b.entries) {
            auto it = keys.find(e.key);
            // An unknown key is an error, so a misspelt one can't be silently ignored.
            if (it == keys.end())
                return fail(e, "not a key of [" + b.name + "]");
            if (!it->second(e))
                return false;
        }
        return true;
    }

private:
    std::string m_path;
    std::string& m_error;
};

using Keys = std::map<std::string, std::function<bool(const Entry&)>>;

// Builds the table of keys for one meeting. The setters hold references to r and m, so the table
// must not be used after either is gone.
Keys meetingKeys(Reader& r, fw::Meeting& m) {
    // The inner lambda captures the field that the parameter refers to, not the parameter itself,
    // so it stays valid after the helper returns.
    auto text = [](std::string& field) { return [&field](const Entry& e) { field = e.value; return true; }; };
    auto wideText = [](std::u16string& field) {
        return [&field](const Entry& e) { field = win32::Utf8ToUtf16(e.value); return true; };
    };
    auto flag = [&r](bool& field) { return [&r, &field](const Entry& e) { return r.flag(e, field); }; };
    auto number = [&r](int& field) { return [&r, &field](const Entry& e) { return r.number(e, field); }; };
    fw::MeetingCallIn& c = m.callIn;
    return {
        {"title", wideText(m.title)},
        {"start", [&r, &m](const Entry& e) { return r.time(e, m.start); }},
        {"end", [&r, &m](const Entry& e) { return r.time(e, m.end); }},
        {"host", text(m.host)},
        // "address" or "address:response", comma-separated.
        {"attendees",
         [&r, &m](const Entry& e) {
             for (const std::string& item : split(e.value, ',')) {
                 fw::MeetingAttendee a;
                 size_t colon = item.find(':');
                 // Without a colon the position is npos and substr takes the whole item. "ann:2"
                 // gives the address "ann" and the response 2.
                 a.email = trim(item.substr(0, colon));
                 if (colon != std::string::npos) {
                     // The number is wrapped in an entry with the original key and line, so a bad
                     // response is reported at its place in the file.
                     Entry response{e.key, trim(item.substr(colon + 1)), e.line};
                     if (!r.number(response, a.response))
                         return false;
                 }
                 m.attendees.push_back(a);
             }
             return true;
         }},
        {"attendee-number", number(m.attendeeNumber)},
        {"is-host", flag(m.isHost)},
        {"recurrence", flag(m.isRecurrence)},
        {"type", number(m.type)},
        {"key", text(m.meetingKey)},
        {"key-ex", text(m.meetingKeyEx)},
        {"password", text(m.password)},
        {"session-type", number(m.sessionType)},
        {"location", wideText(m.location)},
        {"response", number(m.response)},
        {"in-progress", flag(m.inProgress)},
        {"personal-room", flag(m.personalRoom)},
        {"room-join-url", text(m.personalRoomJoinUrl)},
        {"sip-url", text(m.sipUrl)},
        {"host-key", text(m.hostKey)},
        {"room-data-on-request", flag(m.roomDataOnRequest)},
        {"server", text(m.server)},
        {"site", text(m.site)},
        {"site-url", text(m.siteUrl)},
        {"meeting-id", text(m.meetingId)},
        {"join-url", text(m.joinUrl)},
        {"service-type", text(m.serviceType)},
        {"window-title", text(m.windowTitle)},
        {"detail-wrapped", flag(m.detailWrapped)},
        {"call-in", text(c.kind)},
        {"call-in-location", text(c.location)},
        {"toll-number", text(c.tollNumber)},
        {"toll-free-number", text(c.tollFreeNumber)},
        {"toll-free", flag(c.tollFree)},
        {"toll-free-restrictions", text(c.tollFreeRestrictionsLink)},
        {"global-call-in", text(c.globalCallInLink)},
        {"call-in-description", text(c.description)},
        {"build-call-in-links", flag(c.buildLinks)},
    };
}

bool readMeetings(fw::World& world, const std::string& path, SampleSet& out, std::string& error) {
    std::vector<Block> blocks;
    if (!readBlocks(path, blocks, error))
        return false;
    Reader r(path, error);
    for (const Block& b : blocks) {
        fw::Meeting m;
        // The block name serves as the meeting's id.
        m.id = b.name;
        if (!r.apply(b, meetingKeys(r, m)))
            return false;
        // Zero stands for a time that was not given, so a meeting can't start or end at second 0.
        if (m.start == 0 || m.end == 0)
            return r.fail(b, "a meeting needs a start and an end");
        // Equal times pass, so a meeting of zero length is allowed.
        if (m.end < m.start)
            return r.fail(b, "the meeting ends before it starts");
        // Meetings are added one by one, so those before a faulty block are already in the world
        // and counted when the read fails.
        world.meetings().add(std::move(m));
        ++out.meetings;
    }
    return true;
}

bool readContacts(fw::World& world, const std::string& path, SampleSet& out, std::string& error) {
    std::vector<Block> blocks;
    if (!readBlocks(path, blocks, error))
        return false;
    Reader r(path, error);
    for (const Block& b : blocks) {
        fw::ContactInfo c;
        c.uri = b.name;
        // The setters refer to the contact of this round, so the table is built anew for each
        // block.
        const Keys keys = {
            {"email", [&c](const Entry& e) { c.email = e.value; return true; }},
            {"name", [&c](const Entry& e) { c.displayName = e.value; return true; }},
            {"title", [&c](const Entry& e) { c.subTitle = e.value; return true; }},
            {"im", [&c](const Entry& e) { c.imAddress = e.value; return true; }},
            {"has-presence", [&r, &c](const Entry& e) { return r.flag(e, c.hasPresence); }},
            {"presence", [&r, &c](const Entry& e) { return r.number(e, c.presence); }},
        };
        if (!r.apply(b, keys))
            return false;
        world.contacts().add(c);
        ++out.contacts;
    }
    return true;
}

// User names and service accounts go into the world as they are read, while the meeting accounts
// and the telephony state are collected and handed over once all blocks have passed.
bool readWorld(fw::World& world, const std::string& path, SampleSet& out, std::string& error) {
    std::vector<Block> blocks;
    if (!readBlocks(path, blocks, error))
        return false;
    Reader r(path, error);
    std::vector<fw::MeetingAccountInfo> accounts;
    // Without a [telephony] block telephony is present but calls are disabled; a block may change
    // either value alone.
    bool telephonyPresent = true;
    bool callEnabled = false;
    for (const Block& b : blocks) {
        // A fresh table for each block means that a key is accepted only in the kind of block it
        // belongs to.
        Keys keys;
        if (b.name == "demo") {
            keys = {
                {"day",
                 [&r, &out](const Entry& e) {
                     return parseDate(e.value, out.year, out.month, out.day) || r.fail(e, "expected YYYY-MM-DD");
                 }},
                {"time",
                 [&r, &out](const Entry& e) {
                     return parseClockTime(e.value, out.hour, out.minute) || r.fail(e, "expected HH:MM");
                 }},
            };
        } else if (b.name == "user") {
            keys = {
                {"name", [&world](const Entry& e) { world.signedInUser(e.value); return true; }},
                // "type = user name" pairs of the system service's accounts.
                {"account",
                 [&r, &world](const Entry& e) {
                     size_t space = e.value.find(' ');
                     int type = 0;
                     Entry typeEntry{e.key, e.value.substr(0, space), e.line};
                     // A missing space is tested first, so number() isn't tried then. If the type
                     // isn't a number, the message from number() is replaced by this one. "3 ann"
                     // gives type 3 and the name "ann".
                     if (space == std::string::npos || !r.number(typeEntry, type))
                         return r.fail(e, "expected TYPE NAME");
                     world.account(type, trim(e.value.substr(space + 1)));
                     return true;
                 }},
            };
        } else if (b.name == "meeting account") {
            // Each such block adds one account. The reference to it holds only until the next
            // emplace_back may move the vector, so the entries are applied in this same round.
            accounts.emplace_back();
            fw::MeetingAccountInfo& a = accounts.back();
            keys = {
                {"site", [&a](const Entry& e) { a.siteUrl = e.value; return true; }},
                {"user", [&a](const Entry& e) { a.userName = e.value; return true; }},
                {"deletable", [&r, &a](const Entry& e) { return r.flag(e, a.deletable); }},
                {"has-credentials", [&r, &a](const Entry& e) { return r.flag(e, a.hasCredentials); }},
                {"sso-state", [&r, &a](const Entry& e) { return r.number(e, a.ssoState); }},
                {"server-type", [&r, &a](const Entry& e) { return r.number(e, a.serverType); }},
                {"usable",
                 [&r, &world](const Entry& e) {
                     // Goes to the world as a whole and not to this account, so the last value
                     // read counts.
                     bool usable = false;
                     if (!r.flag(e, usable))
                         return false;
                     world.meetingAccountUsable(usable);
                     return true;
                 }},
            };
        } else if (b.name == "telephony") {
            keys = {
                {"present", [&r, &telephonyPresent](const Entry& e) { return r.flag(e, telephonyPresent); }},
                {"calls", [&r, &callEnabled](const Entry& e) { return r.flag(e, callEnabled); }},
            };
        } else {
            return r.fail(b, "not a block of world.txt ([demo], [user], [meeting account], [telephony])");
        }
        if (!r.apply(b, keys))
            return false;
    }
    if (out.year == 0)
        return r.fail(Block{"demo", 0, {}}, "the day is missing");
    world.meetingAccounts(std::move(accounts));
    world.telephony().setAvailability(telephonyPresent, callEnabled);
    return true;
}

// The world's config object loads the values; the file is then read a second time just to count
// the lines that have a key before an equals sign.
bool readConfig(fw::World& world, const std::string& path, SampleSet& out, std::string& error) {
    if (!world.config().loadFile(path)) {
        error = path + ": cannot be read";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos && line[0] != '=')
            ++out.configValues;
    }
    return true;
}

// Digits at every place of the pattern but the separators.
bool digitsAt(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    }
    return true;
}

}  // namespace

// Accepts exactly YYYY-MM-DD for a real calendar day from 1970 on. The outputs are written only on
// success.
bool parseDate(const std::string& text, int& year, int& month, int& day) {
    if (!digitsAt(text, "9999-99-99"))
        return false;
    // The pattern has ensured digits at these places, so stoi can't throw.
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    const int d = std::stoi(text.substr(8, 2));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes the table, so the order of the tests matters.
    // February gets one more day in leap years: 2024-02-29 passes against 29, 2023-02-29 fails
    // against 28, and 2100 is no leap year.
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

// Takes two digits for each part, from 00:00 to 23:59, so "9:30" and "24:00" are refused. As in
// parseDate(), a failure leaves the outputs alone.
bool parseClockTime(const std::string& text, int& hour, int& minute) {
    if (!digitsAt(text, "99:99"))
        return false;
    const int h = std::stoi(text.substr(0, 2));
    const int m = std::stoi(text.substr(3, 2));
    if (h > 23 || m > 59)
        return false;
    hour = h;
    minute = m;
    return true;
}

bool loadSamples(fw::World& world, const std::string& folder, SampleSet& out, std::string& error) {
    // Resetting the result clears the counts and the day of an earlier load; the world itself
    // isn't cleared.
    out = SampleSet{};
    // An empty folder stays empty, so the files are looked up in the current directory.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // The && chain fixes the order and skips the remaining files after the first failure, so the
    // error string keeps that file's message.
    return readWorld(world, dir + "world.txt", out, error) && readMeetings(world, dir + "meetings.txt", out, error) &&
           readContacts(world, dir + "contacts.txt", out, error) && readConfig(world, dir + "config.txt", out, error);
}

}  // namespace host
