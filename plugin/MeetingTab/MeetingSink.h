// The one object through which events from outside the Meetings tab reach its window: each call becomes a tab
// window message posted or sent to every registered window, some after a model update.
#pragma once

#include <atomic>
#include <set>
#include <vector>

#include <windows.h>

#include "MeetingObserver.h"

namespace RQFSolvane {
class ServiceFactory;
}

class CMeetingSink : public IObserver,
                     public IUIObserver,
                     public IMeetingObserver,
                     public IContactObserver,
                     public IServiceObserver {
public:
    // The factory is kept as a raw pointer and not deleted by the sink; it has to be valid when
    // OnServiceReady asks it for the meeting service.
    explicit CMeetingSink(RQFSolvane::ServiceFactory* factory);
    ~CMeetingSink() override;

    // A CRITICAL_SECTION must not be copied, and the contact manager is given this very object's
    // address.
    CMeetingSink(const CMeetingSink&) = delete;
    CMeetingSink& operator=(const CMeetingSink&) = delete;

    // IObserver
    void Register(HWND window) override;
    void GetObserver(int& type, void** face) override;
    void Unregister(HWND window) override;

    // IUIObserver
    void ResetToToday() override;
    void OnLogout() override;
    void SetSelectedDay(SYSTEMTIME& day) override;
    void RefreshMeeting() override;
    void OnCalendarClosed() override;
    void ShowCalendar() override;
    void StartInstantMeeting() override;
    void ShowMeetingDetail(const std::u16string& eventId) override;
    void StartMeeting(const std::u16string* eventId) override;
    void JoinMeeting(const std::u16string* eventId) override;

    // IMeetingObserver
    void OnMeetingList(const std::string& listUtf8) override;
    void OnMeetingDetailForRemind(const std::u16string& listXml, const std::u16string& infoXml) override;
    void OnInviteAttendees(const std::u16string& infoXml, bool remember) override;
    void OnRemindAttendees(const std::u16string& infoXml) override;
    void OnSelectNextMeeting() override;
    void OnMeetingStatusChanged() override;
    void OnRefreshToday() override;
    void OnMeetingInProgress(const std::u16string& eventId) override;
    void OnMeetingNotInProgress(const std::u16string& eventId) override;
    void OnInitOutlookFailed() override;
    void Reserved() override;
    void OnOnlineAccountStateChanged(bool ready) override;
    void OnMeetingAccountDeleted(bool deleted, const std::u16string& site) override;
    void OnMeetingAccountReady(const std::u16string& site) override;
    void OnInitMeetingResult(int code) override;

    // IServiceObserver
    void OnServiceReady() override;

    // Turns true in OnServiceReady and is not set back afterwards, so a caller that once saw true
    // can rely on it.
    bool IsReady() const { return m_ready; }

    // Posts the message to every registered window.
    void PostToWindows(UINT message);

private:
    // Blocks until the live windows have handled the message, so a pointer in wParam need only
    // stay valid during the call. Returns -1 before the service is ready, otherwise the last live
    // window's answer, or 0 without one.
    LRESULT SendToWindows(UINT message, WPARAM wParam);
    // Skips the readiness check that PostToWindows makes.
    void PostToAllWindows(UINT message);
    std::vector<HWND> WindowsSnapshot();

    RQFSolvane::ServiceFactory* m_pServiceFactory;
    // Atomic because it is read without taking m_lock.
    std::atomic<bool> m_ready{false};
    // Guarded by m_lock; the handles are not owned and may outlast their windows.
    std::set<HWND> m_windows;
    CRITICAL_SECTION m_lock;
};
