// The meeting-reminder scheduler: one process-wide object that keeps the reminders of the listed meetings.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "MeetingInfo.h"

// One reminder of the scheduler's list.
struct ReminderInfo {
    ReminderInfo() = default;
    explicit ReminderInfo(const MeetingInfo& meeting) : Meeting(meeting) {}
    ~ReminderInfo() = default;

    MeetingInfo Meeting;
};

class CReminderMgr {
public:
    // Created on first use, without a lock.
    static CReminderMgr* GetInstance();

    CReminderMgr();
    virtual ~CReminderMgr();

    // One meeting-list document's meetings, in document order, duplicates included.
    void UpdateReminderList(std::vector<MeetingInfo>& meetings);
    void OnMeetingStarted(std::string meetingId);
    void OnMeetingEnded(std::string meetingId);
    void OnTimer();

    std::list<ReminderInfo> m_ReminderList;
    std::vector<std::string> m_StartedMeetings;

    // What the scheduler was handed last; the merge with its reminders comes with the scheduler itself.
    std::vector<MeetingInfo> m_LastUpdate;
    int m_UpdateCount = 0;
};
