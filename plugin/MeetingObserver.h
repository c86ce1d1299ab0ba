// The observer interfaces through which everything outside the Meetings tab reaches it, and the tab's window
// messages. CMeetingSink implements the five interfaces; the host's hidden-window helper takes IMeetingObserver, so
// its slot order is fixed.
#pragma once

#include <memory>
#include <string>

#include "win32/types.h"

// Tab window messages (WM_USER + n); 0x401, 0x40B, 0x40D and 0x40E are not used.
#ifndef WM_USER
#define WM_USER 0x0400
#endif
#define WM_MEETING_DAY_CHANGED (WM_USER + 2)
#define WM_MEETING_LIST (WM_USER + 3)
#define WM_MEETING_REFRESH (WM_USER + 4)
#define WM_MEETING_SHOW_CALENDAR (WM_USER + 5)
#define WM_MEETING_SHOW_INVITE (WM_USER + 6)
#define WM_MEETING_SHOW_REMIND (WM_USER + 7)
#define WM_MEETING_SELECT_NEXT (WM_USER + 8)
#define WM_MEETING_STATUS_CHANGED (WM_USER + 9)
#define WM_MEETING_REMIND_INFO (WM_USER + 10)
#define WM_MEETING_SHOW_ACCOUNT_DLG (WM_USER + 12)
#define WM_MEETING_IN_PROGRESS (WM_USER + 15)
#define WM_MEETING_NOT_IN_PROGRESS (WM_USER + 16)
#define WM_MEETING_INIT_OUTLOOK_FAILED (WM_USER + 17)
#define WM_MEETING_INIT_RESULT (WM_USER + 18)
#define WM_MEETING_ACCOUNT_DELETED (WM_USER + 19)
#define WM_MEETING_ACCOUNT_READY (WM_USER + 20)
#define WM_MEETING_SERVICE_READY (WM_USER + 21)
#define WM_MEETING_LOGOUT (WM_USER + 22)
#define WM_MEETING_ONLINE_ACCOUNT_READY (WM_USER + 23)
#define WM_MEETING_ONLINE_ACCOUNT_NOT_READY (WM_USER + 24)
#define WM_MEETING_CALENDAR_CLOSED (WM_USER + 25)

// WM_MEETING_SELECT_NEXT may name an event id in wParam: a heap copy made by the poster. The handler takes it over
// with TakeSelectNextEventId (null for wParam 0); a poster whose post failed frees it the same way.
WPARAM MakeSelectNextEventId(const std::u16string& eventId);
std::unique_ptr<WCHAR[]> TakeSelectNextEventId(WPARAM wParam);
// Posts WM_MEETING_SELECT_NEXT naming eventId to one window; the copy is freed here when the post fails.
bool PostSelectNextMeeting(HWND window, const std::u16string& eventId);

class IUIObserver;
class IMeetingObserver;

// Registration of the tab's windows with the sink.
class IObserver {
public:
    virtual void Register(HWND window) = 0;
    // type 0: the IUIObserver face, 1: the IMeetingObserver face, anything else: null.
    virtual void GetObserver(int& type, void** face) = 0;
    virtual ~IObserver() = default;
    // The tab forgets its window at WM_DESTROY, so no message is sent to a dead handle.
    virtual void Unregister(HWND window) = 0;
};

// Requests of the tab's own views, the calendar pop-up and the plug-in object (user-interface thread).
class IUIObserver {
public:
    virtual void ResetToToday() = 0;
    virtual void OnLogout() = 0;
    virtual void SetSelectedDay(SYSTEMTIME& day) = 0;
    virtual void RefreshMeeting() = 0;
    virtual void OnCalendarClosed() = 0;
    virtual void ShowCalendar() = 0;
    virtual void StartInstantMeeting() = 0;
    virtual void ShowMeetingDetail(const std::u16string& eventId) = 0;
    virtual void StartMeeting(const std::u16string* eventId) = 0;
    virtual void JoinMeeting(const std::u16string* eventId) = 0;

protected:
    ~IUIObserver() = default;
};

// Events of the meeting service, the account service, the tab timers and the host's hidden window; may arrive on
// any thread.
class IMeetingObserver {
public:
    // The list as the service gives it, in UTF-8.
    virtual void OnMeetingList(const std::string& listUtf8) = 0;
    virtual void OnMeetingDetailForRemind(const std::u16string& listXml, const std::u16string& infoXml) = 0;
    virtual void OnInviteAttendees(const std::u16string& infoXml, bool remember) = 0;
    virtual void OnRemindAttendees(const std::u16string& infoXml) = 0;
    virtual void OnSelectNextMeeting() = 0;
    virtual void OnMeetingStatusChanged() = 0;
    virtual void OnRefreshToday() = 0;
    virtual void OnMeetingInProgress(const std::u16string& eventId) = 0;
    virtual void OnMeetingNotInProgress(const std::u16string& eventId) = 0;
    virtual void OnInitOutlookFailed() = 0;
    virtual void Reserved() = 0;
    virtual void OnOnlineAccountStateChanged(bool ready) = 0;
    virtual void OnMeetingAccountDeleted(bool deleted, const std::u16string& site) = 0;
    virtual void OnMeetingAccountReady(const std::u16string& site) = 0;
    virtual void OnInitMeetingResult(int code) = 0;

protected:
    ~IMeetingObserver() = default;
};

// A marker: its address is what the contact helper is given.
class IContactObserver {
protected:
    ~IContactObserver() = default;
};

class IServiceObserver {
public:
    virtual void OnServiceReady() = 0;

protected:
    ~IServiceObserver() = default;
};
