/*
 * Runs the tab's timed work on windows its caller supplies, whose timer IDs must be passed to
 * OnTimer. The two meeting timers work as one-shots: OnTimer kills the one that fired, tells the
 * observer, then arms it again with a delay worked out from the meetings. The two check timers
 * keep a fixed period until StopCheckTimer. Each pair has its own window, so stopping or pausing
 * one pair leaves the other running.
 */
#include "MeetingTimer.h"

#include <windows.h>

#include "BindingLog.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "ReminderMgr.h"

namespace {

// Used only for the first tick after Start or Resume; later delays are worked out in the Restart
// methods.
constexpr UINT kFirstInterval = 1000;
constexpr UINT kCallStatusInterval = 5000;
constexpr UINT kReminderInterval = 1000;
// GetStatusElapse's answer when no status change lies ahead (0xFFFFFFFF seconds in milliseconds, wrapped).
constexpr uint32_t kNoStatusChange = 4294966296u;

}  // namespace

CMeetingTimer::CMeetingTimer(IMeetingObserver* observer) : m_pObserver(observer) {}

CMeetingTimer::~CMeetingTimer() { Stop(); }

void CMeetingTimer::Start(HWND window) {
    Stop();
    m_hMeetingWnd = window;
    if (!window)
        return;
    m_nextMeetingTimer = SetTimer(window, ID_NEXT_MEETING_TIMER, kFirstInterval, nullptr);
    m_statusTimer = SetTimer(window, ID_MEETING_STATUS_TIMER, kFirstInterval, nullptr);
}

void CMeetingTimer::Stop() {
    KillMeetingTimers();
    m_hMeetingWnd = nullptr;
}

// The window is kept, so Resume can arm the timers again.
void CMeetingTimer::Pause() {
    KillMeetingTimers();
    m_paused = true;
}

// The IDs are zeroed even without a window, so a second call kills nothing.
void CMeetingTimer::KillMeetingTimers() {
    if (m_hMeetingWnd) {
        if (m_nextMeetingTimer)
            KillTimer(m_hMeetingWnd, ID_NEXT_MEETING_TIMER);
        if (m_statusTimer)
            KillTimer(m_hMeetingWnd, ID_MEETING_STATUS_TIMER);
    }
    m_nextMeetingTimer = 0;
    m_statusTimer = 0;
}

void CMeetingTimer::Resume() {
    m_paused = false;
    if (!m_hMeetingWnd)
        return;
    m_nextMeetingTimer = SetTimer(m_hMeetingWnd, ID_NEXT_MEETING_TIMER, kFirstInterval, nullptr);
    m_statusTimer = SetTimer(m_hMeetingWnd, ID_MEETING_STATUS_TIMER, kFirstInterval, nullptr);
}

// StopCheckTimer kills timers only on the window given last, so call it before changing windows.
void CMeetingTimer::StartCheckTimer(HWND window) {
    m_hCheckWnd = window;
    if (!window)
        return;
    m_callStatusTimer = SetTimer(window, ID_CHECK_CALL_STATUS_TIMER, kCallStatusInterval, nullptr);
    m_reminderTimer = SetTimer(window, ID_REMINDER_TIMER, kReminderInterval, nullptr);
}

void CMeetingTimer::StopCheckTimer() {
    if (!m_hCheckWnd)
        return;
    if (m_callStatusTimer)
        KillTimer(m_hCheckWnd, ID_CHECK_CALL_STATUS_TIMER);
    if (m_reminderTimer)
        KillTimer(m_hCheckWnd, ID_REMINDER_TIMER);
    m_callStatusTimer = 0;
    m_reminderTimer = 0;
    m_hCheckWnd = nullptr;
}

void CMeetingTimer::OnTimer(UINT_PTR id) {
    switch (id) {
    case ID_NEXT_MEETING_TIMER:
        // A window timer repeats until killed, so it is stopped before the observer runs. If the
        // observer calls Pause or Stop meanwhile, the restart below does nothing.
        if (m_hMeetingWnd && m_nextMeetingTimer)
            KillTimer(m_hMeetingWnd, ID_NEXT_MEETING_TIMER);
        m_nextMeetingTimer = 0;
        if (m_pObserver)
            m_pObserver->OnSelectNextMeeting();
        RestartNextMeetingTimer();
        break;
    case ID_MEETING_STATUS_TIMER:
        if (m_hMeetingWnd && m_statusTimer)
            KillTimer(m_hMeetingWnd, ID_MEETING_STATUS_TIMER);
        m_statusTimer = 0;
        if (m_pObserver)
            m_pObserver->OnMeetingStatusChanged();
        RestartStatusTimer();
        break;
    case ID_CHECK_CALL_STATUS_TIMER: {
        bool enabled = CKelvoServiceProvider::GetInstance()->isCallEnable();
        // The seen value starts as false, so a first tick with calls enabled also sends a refresh.
        // After that, only a change does.
        if (enabled != m_callEnabledSeen) {
            BindingLog(3, __FILE__, __LINE__, __PRETTY_FUNCTION__,
                       std::string("CMeetingTimer::OnTimer  ID_CHECK_CALL_STATUS_TIMER"));
            m_callEnabledSeen = enabled;
            if (m_hCheckWnd)
                SendMessageW(m_hCheckWnd, WM_MEETING_REFRESH, 0, 0);
        }
        break;
    }
    case ID_REMINDER_TIMER:
        CReminderMgr::GetInstance()->OnTimer();
        break;
    default:
        break;
    }
}

void CMeetingTimer::RestartNextMeetingTimer() {
    if (!m_hMeetingWnd || m_paused)
        return;
    UINT delay = GetNextMeetingDelay();
    if (delay != 0)
        m_nextMeetingTimer = SetTimer(m_hMeetingWnd, ID_NEXT_MEETING_TIMER, delay, nullptr);
}

void CMeetingTimer::RestartStatusTimer() {
    if (!m_hMeetingWnd || m_paused)
        return;
    uint32_t delay = CMeetingMgr::GetInstance()->GetStatusElapse();
    // With no delay to wait for, the timer stays off until Start or Resume arms it again.
    if (delay == 0 || delay == kNoStatusChange)
        return;
    m_statusTimer = SetTimer(m_hMeetingWnd, ID_MEETING_STATUS_TIMER, delay, nullptr);
}

UINT CMeetingTimer::GetNextMeetingDelay() {
    MeetingInfo* next = CMeetingMgr::GetInstance()->GetNextMeeting();
    if (!next)
        return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const SYSTEMTIME& start = next->StartTime;
    if (start.wYear != now.wYear || start.wMonth != now.wMonth || start.wDay != now.wDay)
        return 0;
    // With now 09:58:30 and a start at 10:00:00, this is (60 + 0 - 58 + 1) * 60 + 0 - 30 = 150
    // seconds, which ends at 10:01:00.
    int seconds = ((start.wHour - now.wHour) * 60 + start.wMinute - now.wMinute + 1) * 60 + start.wSecond -
                  now.wSecond;
    return static_cast<UINT>(seconds) * 1000u;
}
