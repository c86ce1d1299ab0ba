// The meeting-reminder scheduler: one process-wide object that keeps a reminder per meeting of today's latest list
// and decides when a reminder toast is shown, closed, updated or re-keyed.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "MeetingInfo.h"
#include "win32/clock.h"

// The scheduler's record of one meeting; each reminder toast keeps its own copy.
struct ReminderInfo {
    std::u16string m_strEventID;
    std::u16string m_strMeetingTitle;
    std::u16string m_strHostDisplayName;
    std::u16string m_strHostEmail;
    bool m_bIsHost = false;
    int32_t m_nEventType = 1;
    SYSTEMTIME m_stStartTime{};
    SYSTEMTIME m_stEndTime{};
    int32_t m_nDuration = 0;
    int32_t m_nStatus = 2;
    int32_t m_nDayRelation = 0;
    std::u16string m_strMeetingKey;
    std::u16string m_strLocation;
    bool isTQRMeeting = false;
    bool m_bSeen = false;
    bool m_bShown = false;
    bool m_bFiveMinuteReminded = false;
    bool m_bStartReminded = false;
    bool isQWVMeeting = true;
    bool m_bAccepted = true;
    bool m_bIsVDK = false;
};

// Changed meeting data for an open reminder toast.
struct ReminderUpdateInfo {
    std::u16string m_strMeetingTitle;
    std::u16string m_strHostDisplayName;
    std::u16string m_strHostEmail;
    std::u16string m_strLocation;
    SYSTEMTIME m_stEndTime{};
};

// A local time taken as if it were UTC, in seconds since 1970 (SystemTimeToFileTime's count); 0 for a time it refuses.
int64_t LocalTimeAsUtcSeconds(const SYSTEMTIME& time);
bool IsSameDate(const SYSTEMTIME& a, const SYSTEMTIME& b);

class CReminderMgr {
public:
    // Created on first use, without a lock.
    static CReminderMgr* GetInstance();

    CReminderMgr();
    virtual ~CReminderMgr();

    // The one-second tick of the Meetings tab.
    void OnTimer();
    // Today's meetings, in document order.
    void UpdateReminderList(std::vector<MeetingInfo>& meetings);
    void OnMeetingStarted(std::string meetingKey);
    void OnMeetingEnded(std::string meetingKey);
    // The toast manager removed the reminder toast of this event id.
    void OnReminderClosed(const std::string& eventId);
    // The user joined a meeting from its reminder toast.
    void OnReminderAction(const std::string& eventId);

    void FillReminderInfo(const MeetingInfo& meeting, ReminderInfo& reminder);
    bool FindAndUpdateExisting(ReminderInfo& fresh);
    bool UpdateChangedFields(ReminderInfo& kept, const ReminderInfo& fresh);
    void UpdateMeetingIdForGoogleCalendar(ReminderInfo& kept, const ReminderInfo& fresh);
    std::string GetComparedMeetingID(const std::string& meetingId);
    void CheckReminder(bool isTimerCheck);
    bool ShouldPopup(ReminderInfo& reminder, bool isTimerCheck);
    bool ShouldClose(ReminderInfo& reminder);
    int64_t GetElapse(const ReminderInfo& reminder);
    bool IsNeedShowReminderForMyMeetingType(const ReminderInfo& reminder);
    bool IsMeetingStarted(const ReminderInfo& reminder);
    void PopupReminderDlg(ReminderInfo& reminder);
    void CloseReminderDlg(ReminderInfo& reminder);
    void UpdateExistReminderDlg(const ReminderInfo& reminder);
    void CloseOtherOccurrences(const std::string& eventId, const std::string& meetingKey);
    void LogReminderInfo(const ReminderInfo& reminder);

    std::list<ReminderInfo> m_ReminderList;
    std::vector<std::string> m_StartedMeetings;
    int32_t m_nCheckInterval = 60;
    __time64_t m_tLastCheckTime = 0;
    int32_t m_nLastCheckMinute = -1;
    SYSTEMTIME m_stLastTickDate{};
};
