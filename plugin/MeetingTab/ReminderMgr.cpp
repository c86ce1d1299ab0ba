#include "ReminderMgr.h"

namespace {
CReminderMgr* g_reminderMgr = nullptr;
}

CReminderMgr* CReminderMgr::GetInstance() {
    if (!g_reminderMgr)
        g_reminderMgr = new CReminderMgr();
    return g_reminderMgr;
}

CReminderMgr::CReminderMgr() {
    // A scheduler made directly (not through GetInstance) is the process-wide one as well.
    if (!g_reminderMgr)
        g_reminderMgr = this;
}

CReminderMgr::~CReminderMgr() {
    if (g_reminderMgr == this)
        g_reminderMgr = nullptr;
}

void CReminderMgr::UpdateReminderList(std::vector<MeetingInfo>& meetings) {
    m_LastUpdate = meetings;
    ++m_UpdateCount;
}

void CReminderMgr::OnMeetingStarted(std::string meetingId) {
    m_StartedMeetings.push_back(std::move(meetingId));
}

void CReminderMgr::OnMeetingEnded(std::string meetingId) {
    std::erase(m_StartedMeetings, meetingId);
}

void CReminderMgr::OnTimer() {}
