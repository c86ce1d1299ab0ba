/*
 * Turns local wall-clock times into seconds and gives the meeting records their copying, moving,
 * ordering and resetting. Comparing two meetings asks each for its start second, which is
 * converted again only when the start has changed. That conversion goes through the thread's
 * answer table while a CLocalTimeMemo lives, and straight to mktime otherwise. Move assignment is
 * built from the move constructor and SwapWith, so both must cover the same fields.
 */
#include "MeetingInfo.h"

#include <ctime>
#include <map>
#include <utility>

namespace {

using WallTime = std::pair<uint64_t, uint32_t>;

// t_memo is the innermost live memo and t_answers the one table that nested memos share. Both
// belong to the thread, so no lock is needed.
thread_local CLocalTimeMemo* t_memo = nullptr;
thread_local std::map<WallTime, int64_t>* t_answers = nullptr;

int64_t AskMktime(const SYSTEMTIME& st) {
    struct tm t {};
    t.tm_sec = st.wSecond;
    t.tm_min = st.wMinute;
    t.tm_hour = st.wHour;
    t.tm_mday = st.wDay;
    // struct tm counts months from 0 and years from 1900: March 2024 becomes 2 and 124.
    t.tm_mon = st.wMonth - 1;
    t.tm_year = st.wYear - 1900;
    t.tm_wday = 0;
    t.tm_yday = 0;
    // A negative value lets mktime work out whether daylight saving time applies at that moment.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

}  // namespace

// Only the outermost memo makes the table; an inner one remembers its predecessor and reuses the
// answers.
CLocalTimeMemo::CLocalTimeMemo() : m_previous(t_memo) {
    if (!t_memo)
        t_answers = new std::map<WallTime, int64_t>();
    t_memo = this;
}

// Memos must end in reverse order of creation and on their own thread. The table goes with the
// outermost, so an inner one ending leaves the answers in place.
CLocalTimeMemo::~CLocalTimeMemo() {
    t_memo = m_previous;
    if (!t_memo) {
        delete t_answers;
        t_answers = nullptr;
    }
}

int64_t SystemTimeToUnixTime(const SYSTEMTIME& st) {
    if (!t_answers)
        return AskMktime(st);
    // Each SYSTEMTIME field has 16 bits, so the shifted parts cannot overlap. For 09:05:07 the low
    // bits of the first number hold 9, and the second is 5 * 65536 + 7 = 327687.
    const WallTime key{(uint64_t{st.wYear} << 48) | (uint64_t{st.wMonth} << 32) | (uint64_t{st.wDay} << 16) | st.wHour,
                       (uint32_t{st.wMinute} << 16) | st.wSecond};
    // One lookup both finds and inserts; the 0 is a placeholder, replaced at once when the key is
    // new.
    auto [it, added] = t_answers->try_emplace(key, 0);
    if (added)
        it->second = AskMktime(st);
    return it->second;
}

MeetingInfo::MeetingInfo() = default;
MeetingInfo::MeetingInfo(const MeetingInfo& other) = default;
MeetingInfo& MeetingInfo::operator=(const MeetingInfo& other) = default;
MeetingInfo::~MeetingInfo() = default;

// The source keeps valid, empty secure strings rather than empty handles; its texts are moved, not copied.
MeetingInfo::MeetingInfo(MeetingInfo&& other) noexcept
    : m_startSeconds(other.m_startSeconds),
      m_keyedStart(other.m_keyedStart),
      m_startKeyed(other.m_startKeyed),
      EventID(std::move(other.EventID)),
      EventTitle(std::move(other.EventTitle)),
      HostEmail(std::move(other.HostEmail)),
      IsHost(other.IsHost),
      IsRecurrence(other.IsRecurrence),
      EventType(other.EventType),
      StartTime(other.StartTime),
      EndTime(other.EndTime),
      Duration(other.Duration),
      Attendees(std::move(other.Attendees)),
      AttendeeNumber(other.AttendeeNumber),
      Status(other.Status),
      DayRelation(other.DayRelation),
      MeetingKey(std::move(other.MeetingKey)),
      MeetingKeyEx(std::move(other.MeetingKeyEx)),
      MeetPwd(std::exchange(other.MeetPwd, rqf::SecureString())),
      SessionType(other.SessionType),
      InProgress(other.InProgress),
      IsSessionType16(other.IsSessionType16),
      Location(std::move(other.Location)),
      ResponseStatus(other.ResponseStatus),
      HasSipUrl(other.HasSipUrl),
      SipUrl(std::move(other.SipUrl)),
      HostKey(std::exchange(other.HostKey, rqf::SecureString())),
      IsVDK(other.IsVDK),
      VDKJoinUrl(std::move(other.VDKJoinUrl)) {
    // The source ends without attendees, but its plain values, AttendeeNumber among them, keep
    // what they held.
    other.Attendees.clear();
}

// The old contents of this record move into the temporary by the swap and are released with it.
// The self-check keeps a record from being emptied by assignment to itself.
MeetingInfo& MeetingInfo::operator=(MeetingInfo&& other) noexcept {
    if (this != &other) {
        MeetingInfo moved(std::move(other));
        SwapWith(moved);
    }
    return *this;
}

// A field missing here would keep its old value after a move assignment. The cached start must
// travel with StartTime too.
void MeetingInfo::SwapWith(MeetingInfo& other) noexcept {
    using std::swap;
    swap(EventID, other.EventID);
    swap(EventTitle, other.EventTitle);
    swap(HostEmail, other.HostEmail);
    swap(IsHost, other.IsHost);
    swap(IsRecurrence, other.IsRecurrence);
    swap(EventType, other.EventType);
    swap(StartTime, other.StartTime);
    swap(EndTime, other.EndTime);
    swap(Duration, other.Duration);
    swap(Attendees, other.Attendees);
    swap(AttendeeNumber, other.AttendeeNumber);
    swap(Status, other.Status);
    swap(DayRelation, other.DayRelation);
    swap(MeetingKey, other.MeetingKey);
    swap(MeetingKeyEx, other.MeetingKeyEx);
    swap(MeetPwd, other.MeetPwd);
    swap(SessionType, other.SessionType);
    swap(InProgress, other.InProgress);
    swap(IsSessionType16, other.IsSessionType16);
    swap(Location, other.Location);
    swap(ResponseStatus, other.ResponseStatus);
    swap(HasSipUrl, other.HasSipUrl);
    swap(SipUrl, other.SipUrl);
    swap(HostKey, other.HostKey);
    swap(IsVDK, other.IsVDK);
    swap(VDKJoinUrl, other.VDKJoinUrl);
    swap(m_keyedStart, other.m_keyedStart);
    swap(m_startSeconds, other.m_startSeconds);
    swap(m_startKeyed, other.m_startKeyed);
}

// Although const, this writes the cached start, so threads sharing a record need a lock around
// comparisons.
int64_t MeetingInfo::startSeconds() const {
    const SYSTEMTIME& s = StartTime;
    const SYSTEMTIME& k = m_keyedStart;
    // Comparing the fields lets callers change StartTime directly: the next call notices and
    // converts again.
    const bool same = m_startKeyed && s.wYear == k.wYear && s.wMonth == k.wMonth && s.wDay == k.wDay &&
                      s.wHour == k.wHour && s.wMinute == k.wMinute && s.wSecond == k.wSecond;
    if (!same) {
        m_startSeconds = SystemTimeToUnixTime(StartTime);
        m_keyedStart = StartTime;
        m_startKeyed = true;
    }
    return m_startSeconds;
}

// Starts at 10:00:00.000 and 10:00:00.500 tie, and the texts decide. Records matching in all four
// keys count as equal, so a set keeps one; the keys must not change while a record is in a set.
bool MeetingInfo::operator<(const MeetingInfo& other) const {
    const int64_t a = startSeconds();
    const int64_t b = other.startSeconds();
    if (a != b)
        return a < b;
    // One comparison of each text: meetings of one start share most of a title.
    if (const int c = EventTitle.compare(other.EventTitle))
        return c < 0;
    if (const int c = Location.compare(other.Location))
        return c < 0;
    return EventID.compare(other.EventID) < 0;
}

MeravoMeetingInfo::MeravoMeetingInfo() { Reset(); }

// A new field must be cleared here as well, or a reused record would carry over the previous
// meeting's value.
void MeravoMeetingInfo::Reset() {
    SiteURL.clear();
    MeetingID.clear();
    MeetingKey.clear();
    HostEmail.clear();
    StartTime.clear();
    Topic.clear();
    TeleDesc.clear();
    JoinURL.clear();
    ServiceType.clear();
    WindowTitle.clear();
    TeleSupport.clear();
    TeleLocation.clear();
    TollNum.clear();
    TollFreeNum.clear();
    VDKJoinURL.clear();
    IsTollFree = false;
    Attendees.clear();
}

TQRMeetingInfo::TQRMeetingInfo() = default;
