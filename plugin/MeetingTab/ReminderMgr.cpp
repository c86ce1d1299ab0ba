/*
 * Reminder toasts for meetings are scheduled by merging each new meeting list into a kept list and
 * checking the start times against the local clock. UpdateReminderList refreshes, adds and drops
 * records and then checks at once, while OnTimer repeats the check about once a minute. Both go
 * through CheckReminder, where ShouldPopup and ShouldClose decide and PopupReminderDlg and
 * CloseReminderDlg act through the notification manager. The flags in each ReminderInfo carry the
 * state between checks: which stages are used up and whether a toast is up. Toasts are addressed
 * by event id, so the record and the notification manager must agree on that id.
 */
#include "ReminderMgr.h"

#include <windows.h>

#include "CalendarIntegrationController.h"
#include "KelvoServiceProvider.h"
#include "MINotificationManager.h"
#include "MeetingMgr.h"
#include "PluginLog.h"
#include "StringHelper.h"

namespace {

// Set by the constructor as well as by GetInstance, and cleared when the registered object is
// destroyed.
CReminderMgr* g_reminderMgr = nullptr;

constexpr int kGoogleCalendar = 3;
// Both limits are in seconds and are compared with GetElapse, which is positive before the start
// and negative after it.
constexpr int64_t kFiveMinutes = 300;
constexpr int64_t kTenMinutes = 600;

// The text is built only when the level is on: the check walks every reminder once a minute.
#define REMINDER_LOG(level, text)                                                                      \
    do {                                                                                               \
        if (PluginLogEnabled(level))                                                                   \
            PluginLog((level), "MeetingTab\\ReminderMgr", __LINE__, __PRETTY_FUNCTION__, (text));      \
    } while (0)

const char* BoolText(bool value) { return value ? "true" : "false"; }

int LocalMinuteOf(__time64_t time) {
    struct tm local {};
    // The -1 equals the initial m_nLastCheckMinute, so if the conversion fails on the first ticks,
    // the interval alone triggers the check.
    if (_localtime64_s(&local, &time) != 0)
        return -1;
    return local.tm_min;
}

// Read afresh on each call, so a change of calendar type applies from the next comparison of ids.
int CalendarType() { return CCalendarIntegrationController::GetInstance()->m_nIntegrationType; }

}  // namespace

int64_t LocalTimeAsUtcSeconds(const SYSTEMTIME& time) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&time, &ft))
        return 0;
    // FILETIME holds its 100-nanosecond count in two 32-bit halves. The subtraction moves the
    // origin from 1601 to 1970 and the division leaves whole seconds, dropping milliseconds.
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>((ticks - 116444736000000000ull) / 10000000ull);
}

bool IsSameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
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
    // A second instance is not registered, so its destruction must leave the pointer to the first
    // one alone.
    if (g_reminderMgr == this)
        g_reminderMgr = nullptr;
}

// ---- the tick ----------------------------------------------------------------------------------------------------

void CReminderMgr::OnTimer() {
    const __time64_t now = _time64(nullptr);
    const int64_t sinceLast = now - m_tLastCheckTime;
    const int minute = LocalMinuteOf(now);
    // The minute test places checks just after a minute begins, which the rounding in ShouldPopup
    // relies on. The interval test covers what it misses, such as waking exactly one hour later on
    // the same minute number. The absolute value makes a clock set back by more than the interval
    // trigger a check too. With m_tLastCheckTime still 0, the first tick checks at once.
    if ((sinceLast < 0 ? -sinceLast : sinceLast) > m_nCheckInterval || minute != m_nLastCheckMinute) {
        m_tLastCheckTime = now;
        m_nLastCheckMinute = minute;
        CheckReminder(true);
    }

    SYSTEMTIME today{};
    GetLocalTime(&today);
    // A year of 0 marks the first tick, when there is no earlier date to compare, so starting up
    // does not count as a change of day.
    const bool dateChanged = m_stLastTickDate.wYear != 0 && !IsSameDate(m_stLastTickDate, today);
    m_stLastTickDate = today;
    if (dateChanged)
        CMeetingMgr::GetInstance()->RefreshToday(false);
}

// ---- the merge ---------------------------------------------------------------------------------------------------

void CReminderMgr::FillReminderInfo(const MeetingInfo& meeting, ReminderInfo& reminder) {
    reminder.m_strEventID = meeting.EventID;
    reminder.m_strMeetingTitle = meeting.EventTitle;
    // Meeting records carry no display name of the host: the toast names the host by e-mail.
    reminder.m_strHostDisplayName.clear();
    reminder.m_strHostEmail = meeting.HostEmail;
    reminder.m_bIsHost = meeting.IsHost;
    reminder.m_nEventType = meeting.EventType;
    reminder.m_stStartTime = meeting.StartTime;
    reminder.m_stEndTime = meeting.EndTime;
    reminder.m_nDuration = meeting.Duration;
    reminder.m_nStatus = meeting.Status;
    reminder.m_nDayRelation = meeting.DayRelation;
    reminder.m_strLocation = meeting.Location;
    // MeetingKeyEx wins when present. The chosen key is what OnMeetingStarted and
    // CloseOtherOccurrences later match against.
    reminder.m_strMeetingKey = meeting.MeetingKeyEx.empty() ? meeting.MeetingKey : meeting.MeetingKeyEx;
    reminder.isTQRMeeting = meeting.HasSipUrl;
    reminder.m_bIsVDK = meeting.IsVDK;
    // This flag is part of the identity test in FindAndUpdateExisting and also decides whether the
    // reminder passes when other meetings are switched off.
    reminder.isQWVMeeting = reminder.m_nEventType != 0;
    // Event type 1 counts as accepted whatever the response status. For other types, statuses 0, 4
    // and 5 count as not accepted, which matters when the provider disables reminders for such
    // meetings.
    if (meeting.EventType == 1)
        reminder.m_bAccepted = true;
    else
        reminder.m_bAccepted =
            !(meeting.ResponseStatus == 0 || meeting.ResponseStatus == 4 || meeting.ResponseStatus == 5);
}

// Works as mark and sweep: clear the marks, match or add each incoming meeting, then remove
// records that nothing marked. Matched records stay in place, so their stage and shown flags
// survive a refresh. An empty list closes and removes everything.
void CReminderMgr::UpdateReminderList(std::vector<MeetingInfo>& meetings) {
    REMINDER_LOG(3, "CReminderMgr::UpdateReminderList size: " + std::to_string(meetings.size()));
    for (ReminderInfo& reminder : m_ReminderList)
        reminder.m_bSeen = false;

    for (const MeetingInfo& meeting : meetings) {
        ReminderInfo fresh;
        FillReminderInfo(meeting, fresh);
        // A meeting whose start time moved does not match its old record. It is added with unused
        // stages, and the old record goes in the sweep below.
        if (!FindAndUpdateExisting(fresh)) {
            // New records default to unseen, so without this mark the sweep would remove them
            // straight away.
            fresh.m_bSeen = true;
            m_ReminderList.push_back(std::move(fresh));
        }
    }

    for (auto it = m_ReminderList.begin(); it != m_ReminderList.end();) {
        if (it->m_bSeen) {
            ++it;
            continue;
        }
        // The toast has to be closed while the record still exists, since the record holds the
        // event id and the shown flag needed to do it.
        CloseReminderDlg(*it);
        it = m_ReminderList.erase(it);
    }

    // A list can arrive between the moments the timer check accepts, so this check uses the wider
    // window and can still announce a meeting that is close or has just begun.
    CheckReminder(false);
}

// A record matches when the comparable id, the start time and the three kind flags all agree. On a
// match the kept record is refreshed and marked as seen; on false the caller has to add the fresh
// one. A duplicate in the incoming list matches the record just added and is merged into it.
bool CReminderMgr::FindAndUpdateExisting(ReminderInfo& fresh) {
    const std::string freshId = GetComparedMeetingID(WStringToString(fresh.m_strEventID));
    const std::u16string freshStart = FormatSystemTime(fresh.m_stStartTime);
    for (ReminderInfo& kept : m_ReminderList) {
        if (GetComparedMeetingID(WStringToString(kept.m_strEventID)) != freshId)
            continue;
        if (FormatSystemTime(kept.m_stStartTime) != freshStart)
            continue;
        if (kept.m_bIsVDK != fresh.m_bIsVDK || kept.m_bIsHost != fresh.m_bIsHost ||
            kept.isQWVMeeting != fresh.isQWVMeeting)
            continue;

        // The id must be changed before the toast is updated, because UpdateExistReminderDlg looks
        // the toast up by the fresh event id.
        UpdateMeetingIdForGoogleCalendar(kept, fresh);
        if (UpdateChangedFields(kept, fresh))
            UpdateExistReminderDlg(fresh);
        kept.isQWVMeeting = fresh.isQWVMeeting;
        // Acceptance is neither part of the match nor shown through the toast update, so it is
        // copied here without refreshing the toast. The next ShouldPopup sees the new value.
        kept.m_bAccepted = fresh.m_bAccepted;
        kept.m_bSeen = true;
        return true;
    }
    return false;
}

std::string CReminderMgr::GetComparedMeetingID(const std::string& meetingId) {
    if (CalendarType() != kGoogleCalendar)
        return meetingId;
    REMINDER_LOG(3, "CReminderMgr::GetComparedMeetingID meetingID: " + meetingId);
    // For example, "abc--subkey--2" becomes "abc". Without the marker, find returns npos and
    // substr keeps the whole id. Ids that differ only in that suffix therefore match, and the
    // start time must tell them apart.
    std::string compared = meetingId.substr(0, meetingId.find("--subkey--"));
    REMINDER_LOG(3, "CReminderMgr::GetComparedMeetingID after remove subkey retStr: " + compared);
    return compared;
}

// Compares and copies the fields that an open toast can be sent, and returns true only if one
// differed. The start time is left out because FindAndUpdateExisting has already required it to be
// equal.
bool CReminderMgr::UpdateChangedFields(ReminderInfo& kept, const ReminderInfo& fresh) {
    const bool changed = kept.m_strMeetingTitle != fresh.m_strMeetingTitle ||
                         kept.m_strLocation != fresh.m_strLocation || kept.m_strHostEmail != fresh.m_strHostEmail ||
                         kept.m_strHostDisplayName != fresh.m_strHostDisplayName ||
                         FormatSystemTime(kept.m_stEndTime) != FormatSystemTime(fresh.m_stEndTime);
    if (!changed)
        return false;
    kept.m_strMeetingTitle = fresh.m_strMeetingTitle;
    kept.m_strLocation = fresh.m_strLocation;
    kept.m_strHostEmail = fresh.m_strHostEmail;
    kept.m_strHostDisplayName = fresh.m_strHostDisplayName;
    kept.m_stEndTime = fresh.m_stEndTime;
    return true;
}

void CReminderMgr::UpdateMeetingIdForGoogleCalendar(ReminderInfo& kept, const ReminderInfo& fresh) {
    if (CalendarType() != kGoogleCalendar)
        return;
    const std::string oldId = WStringToString(kept.m_strEventID);
    const std::string newId = WStringToString(fresh.m_strEventID);
    REMINDER_LOG(3, "CReminderMgr::UpdateMeetingIdForGoogleCalendar original meetingID: " + oldId +
                        " new meetingID: " + newId);
    // The notification manager and the record change ids together. Otherwise a later close or
    // update would use an id the toast is not registered under, and OnReminderClosed would not
    // find the record.
    CMINotificationManager::GetInstance()->UpdateReminderMeetingId(oldId, newId);
    kept.m_strEventID = fresh.m_strEventID;
}

// Sent for a changed meeting without looking at m_bShown, so the request can concern a meeting
// with no toast up.
void CReminderMgr::UpdateExistReminderDlg(const ReminderInfo& reminder) {
    REMINDER_LOG(3, std::string("CReminderMgr::UpdateExistReminderDlg "));
    ReminderUpdateInfo update;
    update.m_strMeetingTitle = reminder.m_strMeetingTitle;
    update.m_strHostDisplayName = reminder.m_strHostDisplayName;
    update.m_strHostEmail = reminder.m_strHostEmail;
    update.m_strLocation = reminder.m_strLocation;
    update.m_stEndTime = reminder.m_stEndTime;
    CMINotificationManager::GetInstance()->UpdateReminderNotification(WStringToString(reminder.m_strEventID), update);
}

// ---- the check ---------------------------------------------------------------------------------------------------

int64_t CReminderMgr::GetElapse(const ReminderInfo& reminder) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const SYSTEMTIME& start = reminder.m_stStartTime;
    int64_t elapse;
    if (IsSameDate(start, now)) {
        elapse = (start.wHour * 3600 + start.wMinute * 60 + start.wSecond) -
                 (now.wHour * 3600 + now.wMinute * 60 + now.wSecond);
    } else {
        // Needed across midnight: at 23:58:00 a start at 00:01:00 the next day gives 180. A start
        // time that cannot be converted counts as 0, giving a large negative result that lies
        // outside every popup window.
        elapse = LocalTimeAsUtcSeconds(start) - LocalTimeAsUtcSeconds(now);
    }
    REMINDER_LOG(3, "CReminderMgr::GetElapse Elapse time: " + std::to_string(elapse));
    return elapse;
}

void CReminderMgr::CheckReminder(bool isTimerCheck) {
    REMINDER_LOG(3, std::string("CReminderMgr::CheckReminder isTimerCheck: ") + BoolText(isTimerCheck));
    for (ReminderInfo& reminder : m_ReminderList) {
        // ShouldPopup uses up a stage as it decides, so it must run once per record and check; an
        // extra call just to look would swallow the reminder. Closing is considered only when
        // nothing pops up.
        if (ShouldPopup(reminder, isTimerCheck))
            PopupReminderDlg(reminder);
        else if (ShouldClose(reminder))
            CloseReminderDlg(reminder);
    }
}

bool CReminderMgr::ShouldPopup(ReminderInfo& reminder, bool isTimerCheck) {
    const int64_t elapse = GetElapse(reminder);
    bool fiveMinuteStage;
    if (isTimerCheck) {
        // Rounds up to minutes, with integer division truncating toward zero. Values of 241 to 300
        // seconds give 5, and -118 to 0 give 0. For a 10:05:00 start, a check at 10:00:01 has 299
        // seconds left, and (299 + 59) / 60 is 5; at 10:01:00 there are 240 left, which gives 4
        // and no popup.
        const int64_t q = (elapse + 59) / 60;
        if (q == 5)
            fiveMinuteStage = true;
        else if (q == 0)
            fiveMinuteStage = false;
        else
            return false;
    } else {
        // Both limits are inclusive. With 180 seconds left the five-minute stage applies, at 0 or
        // -400 the start stage does, and at 301 the reminder is left to the timer.
        if (elapse < -kTenMinutes || elapse > kFiveMinutes)
            return false;
        fiveMinuteStage = elapse > 0;
    }

    // The stage is marked before the settings and the started meetings are consulted. A reminder
    // held back by them is therefore not retried in the same stage, even if the setting changes a
    // moment later.
    if (fiveMinuteStage) {
        if (reminder.m_bFiveMinuteReminded)
            return false;
        reminder.m_bFiveMinuteReminded = true;
    } else {
        if (reminder.m_bStartReminded)
            return false;
        // Reaching the start uses up the earlier stage too, so a meeting first announced at its
        // start cannot get a five-minute reminder afterwards, for instance when the clock is set
        // back.
        reminder.m_bFiveMinuteReminded = true;
        reminder.m_bStartReminded = true;
    }

    if (!IsNeedShowReminderForMyMeetingType(reminder))
        return false;
    if (IsMeetingStarted(reminder))
        return false;
    // A toast still open from the five-minute stage is not shown a second time at the start,
    // though the start stage is now used up.
    return !reminder.m_bShown;
}

bool CReminderMgr::ShouldClose(ReminderInfo& reminder) {
    if (!reminder.m_bShown)
        return false;
    const int64_t elapse = GetElapse(reminder);
    // The same range as for a list-driven popup, so a toast is not closed by the check right after
    // it was opened. The upper limit matters when the clock is set back while a toast is up.
    return elapse < -kTenMinutes || elapse > kFiveMinutes;
}

// Three settings apply in turn: the general switch, then whether meetings without isQWVMeeting are
// allowed, then whether unaccepted ones are held back. A reminder has to pass all of them.
bool CReminderMgr::IsNeedShowReminderForMyMeetingType(const ReminderInfo& reminder) {
    CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
    if (!provider->getMeetingReminderFlag()) {
        REMINDER_LOG(3, std::string("CReminderMgr::isNeedShowReminderForMyMeetingType disable reminder"));
        return false;
    }
    if (!provider->m_bEnableReminderForNoneMeravoMeeting) {
        // The message reports that the setting is in force, not that this reminder was refused;
        // the test after it decides that. The same holds for the acceptance setting below.
        REMINDER_LOG(3, std::string("CReminderMgr::isNeedShowReminderForMyMeetingType not show reminder for "
                                    "NoneMeravo meeting"));
        if (!reminder.isQWVMeeting)
            return false;
    }
    if (provider->m_bDisableNonAcceptMeetingReminder) {
        REMINDER_LOG(3, std::string("CReminderMgr::isNeedShowReminderForMyMeetingType disable reminder for "
                                    "NoneAccept Meeting"));
        if (!reminder.m_bAccepted)
            return false;
    }
    return true;
}

bool CReminderMgr::IsMeetingStarted(const ReminderInfo& reminder) {
    const std::string key = WStringToString(reminder.m_strMeetingKey);
    for (const std::string& started : m_StartedMeetings)
        if (started == key)
            return true;
    return false;
}

void CReminderMgr::PopupReminderDlg(ReminderInfo& reminder) {
    REMINDER_LOG(3, std::string("CReminderMgr::PopupReminderDlg "));
    LogReminderInfo(reminder);
    TQRMeetingInfo room;
    // Only the return value is used; the details in room are dropped. A hit can turn the flag on,
    // but a miss leaves what FillReminderInfo set.
    if (CMeetingMgr::GetInstance()->getTQRMeetingInfo(WStringToString(reminder.m_strEventID), room))
        reminder.isTQRMeeting = true;
    CMINotificationManager::GetInstance()->ShowMeetingReminderNotification(&reminder);
    reminder.m_bShown = true;
}

void CReminderMgr::CloseReminderDlg(ReminderInfo& reminder) {
    // Lets callers pass any record without checking first, so the notification manager is asked
    // only about toasts believed to be open.
    if (!reminder.m_bShown)
        return;
    REMINDER_LOG(3, std::string("CReminderMgr::CloseReminderDlg "));
    LogReminderInfo(reminder);
    CMINotificationManager::GetInstance()->CloseMeetingReminderNotification(WStringToString(reminder.m_strEventID));
    // The stage flags stay as they are. A toast closed before the start can come back once for the
    // start stage, but not for the stage already used.
    reminder.m_bShown = false;
}

// ---- what the service and the toasts report ------------------------------------------------------------------

void CReminderMgr::OnMeetingStarted(std::string meetingKey) {
    REMINDER_LOG(3, "CReminderMgr::OnMeetingStarted meetingID: " + meetingKey);
    // The key is kept so that later checks hold back reminders for a running meeting; closing the
    // toasts below affects only those open now. Repeated reports add repeated entries.
    m_StartedMeetings.push_back(meetingKey);
    for (ReminderInfo& reminder : m_ReminderList)
        if (WStringToString(reminder.m_strMeetingKey) == meetingKey)
            CloseReminderDlg(reminder);
}

void CReminderMgr::OnMeetingEnded(std::string meetingKey) {
    REMINDER_LOG(3, "CReminderMgr::OnMeetingEnded meetingID: " + meetingKey);
    for (auto it = m_StartedMeetings.begin(); it != m_StartedMeetings.end(); ++it) {
        if (*it == meetingKey) {
            // Removes one entry per end report, so a key reported as started twice stays until a
            // second end. The loop must stop here because erase invalidates the iterator.
            m_StartedMeetings.erase(it);
            break;
        }
    }
}

void CReminderMgr::OnReminderClosed(const std::string& eventId) {
    REMINDER_LOG(3, "CReminderMgr::OnReminderClosed meetingID: " + eventId);
    for (ReminderInfo& reminder : m_ReminderList)
        if (WStringToString(reminder.m_strEventID) == eventId)
            reminder.m_bShown = false;
}

void CReminderMgr::OnReminderAction(const std::string& eventId) {
    REMINDER_LOG(3, "CReminderMgr::OnReminderAction meetingID: " + eventId);
    std::string meetingKey;
    for (const ReminderInfo& reminder : m_ReminderList) {
        if (WStringToString(reminder.m_strEventID) == eventId) {
            // For other meetings the key stays empty, which makes CloseOtherOccurrences return
            // without closing anything.
            if (reminder.m_bIsVDK)
                meetingKey = WStringToString(reminder.m_strMeetingKey);
            break;
        }
    }
    CloseOtherOccurrences(eventId, meetingKey);
}

void CReminderMgr::CloseOtherOccurrences(const std::string& eventId, const std::string& meetingKey) {
    if (eventId.empty() || meetingKey.empty())
        return;
    for (ReminderInfo& reminder : m_ReminderList) {
        // Other events sharing the joined meeting's key lose their toasts, while the event acted
        // on is left alone. If events A and B both have key 123 and the user joins from A, only
        // B's toast is closed here.
        if (reminder.m_bIsVDK && WStringToString(reminder.m_strEventID) != eventId &&
            WStringToString(reminder.m_strMeetingKey) == meetingKey)
            CloseReminderDlg(reminder);
    }
}

void CReminderMgr::LogReminderInfo(const ReminderInfo& reminder) {
    if (!PluginLogEnabled(3))
        return;
    const SYSTEMTIME& s = reminder.m_stStartTime;
    REMINDER_LOG(3, "CReminderMgr::LogReminderInfo meetingID: " + WStringToString(reminder.m_strEventID) +
                        "; year = " + std::to_string(s.wYear) + "; month = " + std::to_string(s.wMonth) +
                        "; day = " + std::to_string(s.wDay) + "; hour = " + std::to_string(s.wHour) +
                        "; minute = " + std::to_string(s.wMinute) + "; second = " + std::to_string(s.wSecond));
}
