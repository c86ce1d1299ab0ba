// The Meetings tab's four window timers: two meeting timers that keep the rows current and two check timers that
// run while the tab's window exists.
#pragma once

#include "MeetingObserver.h"

#define ID_NEXT_MEETING_TIMER 10000
#define ID_MEETING_STATUS_TIMER 10001
#define ID_CHECK_CALL_STATUS_TIMER 10002
#define ID_REMINDER_TIMER 10003

class IMeetingTimer {
public:
    virtual void Start(HWND window) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void OnTimer(UINT_PTR id) = 0;
    virtual void StartCheckTimer(HWND window) = 0;
    virtual void StopCheckTimer() = 0;
    virtual ~IMeetingTimer() = default;
};

class CMeetingTimer : public IMeetingTimer {
public:
    explicit CMeetingTimer(IMeetingObserver* observer = nullptr);
    ~CMeetingTimer() override;

    void SetObserver(IMeetingObserver* observer) { m_pObserver = observer; }

    void Start(HWND window) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void OnTimer(UINT_PTR id) override;
    void StartCheckTimer(HWND window) override;
    void StopCheckTimer() override;

    // Milliseconds from now until one minute after today's next meeting starts; 0 when there is none today.
    static UINT GetNextMeetingDelay();

private:
    void KillMeetingTimers();
    void RestartNextMeetingTimer();
    void RestartStatusTimer();

    IMeetingObserver* m_pObserver = nullptr;
    HWND m_hMeetingWnd = nullptr;
    UINT_PTR m_nextMeetingTimer = 0;
    UINT_PTR m_statusTimer = 0;
    bool m_paused = false;
    bool m_callEnabledSeen = false;
    HWND m_hCheckWnd = nullptr;
    UINT_PTR m_callStatusTimer = 0;
    UINT_PTR m_reminderTimer = 0;
};
