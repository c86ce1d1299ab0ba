// The meeting model's records: a day's meeting, its attendees, one meeting's details and a meeting's
// personal-room data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SecureString.h"
#include "win32/types.h"

// Seconds since 1970 by the C library's mktime of the local wall-clock time; milliseconds and weekday are ignored.
int64_t SystemTimeToUnixTime(const SYSTEMTIME& st);

// mktime reads the zone's rules, checking the zone file, at every call. While one of these lives on a thread (the
// reading of one list), each distinct wall-clock time is handed to mktime once and its answer kept.
class CLocalTimeMemo {
public:
    CLocalTimeMemo();
    ~CLocalTimeMemo();
    CLocalTimeMemo(const CLocalTimeMemo&) = delete;
    CLocalTimeMemo& operator=(const CLocalTimeMemo&) = delete;

private:
    CLocalTimeMemo* m_previous;
};

struct MeetingAttendee {
    std::u16string Email;
    int32_t ResponseStatus = -1;
};

struct MeetingInfo {
    MeetingInfo();
    MeetingInfo(const MeetingInfo& other);
    MeetingInfo(MeetingInfo&& other) noexcept;
    MeetingInfo& operator=(const MeetingInfo& other);
    MeetingInfo& operator=(MeetingInfo&& other) noexcept;
    ~MeetingInfo();

    // Order of the day's set: start second, then title, location and event id (UTF-16 code units).
    bool operator<(const MeetingInfo& other) const;

private:
    // mktime is costly and the set compares often: the start's seconds are kept with the start they belong to.
    // First in the record, so that a comparison finds them in the cache line of the set's own links.
    int64_t startSeconds() const;
    mutable int64_t m_startSeconds = 0;
    mutable SYSTEMTIME m_keyedStart{};
    mutable bool m_startKeyed = false;

public:
    std::u16string EventID;
    std::u16string EventTitle;
    std::u16string HostEmail;
    bool IsHost = false;
    bool IsRecurrence = false;
    int32_t EventType = 0;
    SYSTEMTIME StartTime{};
    SYSTEMTIME EndTime{};
    int32_t Duration = 0;
    std::vector<MeetingAttendee> Attendees;
    int32_t AttendeeNumber = -1;
    int32_t Status = 2;
    int32_t DayRelation = 0;
    std::u16string MeetingKey;
    std::u16string MeetingKeyEx;
    rqf::SecureString MeetPwd;
    int32_t SessionType = 0;
    bool InProgress = false;
    bool IsSessionType16 = false;
    std::u16string Location;
    int32_t ResponseStatus = -1;
    bool HasSipUrl = false;
    std::string SipUrl;
    rqf::SecureString HostKey;
    bool IsVDK = false;
    std::u16string VDKJoinUrl;

private:
    void SwapWith(MeetingInfo& other) noexcept;
};

struct MeravoMeetingInfo {
    MeravoMeetingInfo();
    MeravoMeetingInfo(const MeravoMeetingInfo&) = default;
    MeravoMeetingInfo& operator=(const MeravoMeetingInfo&) = default;

    void Reset();

    std::u16string SiteURL;
    std::u16string MeetingID;
    std::u16string MeetingKey;
    std::u16string HostEmail;
    std::u16string StartTime;
    std::u16string Topic;
    std::u16string TeleDesc;
    std::u16string JoinURL;
    std::u16string ServiceType;
    std::u16string WindowTitle;
    std::u16string TeleSupport;
    std::u16string TeleLocation;
    std::u16string TollNum;
    std::u16string TollFreeNum;
    // The personal-room join address an alert carries.
    std::u16string VDKJoinURL;
    bool IsTollFree = false;
    std::vector<MeetingAttendee> Attendees;
};

struct TQRMeetingInfo {
    TQRMeetingInfo();
    TQRMeetingInfo(const TQRMeetingInfo&) = default;
    TQRMeetingInfo& operator=(const TQRMeetingInfo&) = default;

    bool isHost = false;
    std::string MeetingKey;
    std::string SipUrl;
    // Kept encrypted from the moment it is read.
    rqf::SecureString HostKey;
    std::string MeetingID;
};
