/*
 * Feeds the Meetings tab: incoming calls that carry data change the CMeetingMgr model first and
 * notify the windows afterwards, so a handler that reads the model finds the new state. Plain
 * notifications are posted and do not wait, while those that pass an id or a code, or need an
 * answer, are sent and block until handled. Both routes stay silent until OnServiceReady has set
 * m_ready, except the online account state, which goes out regardless. The window set is guarded
 * by m_lock, which is released before a send.
 */
#include "MeetingSink.h"

#include <cstring>

#include "ContactMgr.h"
#include "InstantMessageMgr.h"
#include "MeetingMgr.h"
#include "RQFSolvane/MeetingService.h"
#include "SolvaneServices.h"

// A posted message is handled after the caller has moved on, so the id travels as a heap copy that
// the receiver must take back. The size counts the terminator: a five-character id takes six
// WCHARs, an empty one takes one.
WPARAM MakeSelectNextEventId(const std::u16string& eventId) {
    auto* copy = new WCHAR[eventId.size() + 1];
    std::memcpy(copy, eventId.c_str(), (eventId.size() + 1) * sizeof(WCHAR));
    return reinterpret_cast<WPARAM>(copy);
}

// Turns the parameter back into an owner, so call it once per message; a second call would free
// the same block twice. OnSelectNextMeeting posts the same message with 0, which comes back here
// as a null pointer.
std::unique_ptr<WCHAR[]> TakeSelectNextEventId(WPARAM wParam) {
    return std::unique_ptr<WCHAR[]>(reinterpret_cast<WCHAR*>(wParam));
}

bool PostSelectNextMeeting(HWND window, const std::u16string& eventId) {
    WPARAM copy = MakeSelectNextEventId(eventId);
    if (PostMessageW(window, WM_MEETING_SELECT_NEXT, copy, 0))
        return true;
    // A failed post has no receiver, so the copy is taken back and freed when the temporary owner
    // dies at the end of the statement.
    TakeSelectNextEventId(copy);
    return false;
}

CMeetingSink::CMeetingSink(RQFSolvane::ServiceFactory* factory) : m_pServiceFactory(factory) {
    InitializeCriticalSection(&m_lock);
}

CMeetingSink::~CMeetingSink() {
    EnterCriticalSection(&m_lock);
    m_windows.clear();
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

// IObserver

void CMeetingSink::Register(HWND window) {
    EnterCriticalSection(&m_lock);
    // A set keeps a window registered twice as one entry: it gets one message per event, and one
    // Unregister removes it.
    m_windows.insert(window);
    LeaveCriticalSection(&m_lock);
}

void CMeetingSink::Unregister(HWND window) {
    EnterCriticalSection(&m_lock);
    m_windows.erase(window);
    LeaveCriticalSection(&m_lock);
}

void CMeetingSink::GetObserver(int& type, void** face) {
    if (!face)
        return;
    // Each cast may shift the address to that interface's part of the object, so the caller must
    // read the void pointer as the interface it asked for and not as CMeetingSink.
    switch (type) {
    case 0:
        *face = static_cast<IUIObserver*>(this);
        break;
    case 1:
        *face = static_cast<IMeetingObserver*>(this);
        break;
    default:
        *face = nullptr;
        break;
    }
}

// IUIObserver

void CMeetingSink::ResetToToday() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->ResetSelectedDay();
    // Emptied before the windows are told, so their handlers do not find the previous day's
    // meetings.
    model->ClearMeetingList();
    model->GetMeetingInfo().Reset();
    PostToWindows(WM_MEETING_DAY_CHANGED);
}

void CMeetingSink::OnLogout() { PostToWindows(WM_MEETING_LOGOUT); }

void CMeetingSink::SetSelectedDay(SYSTEMTIME& day) {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->SetSelectedDay(day);
    model->ClearMeetingList();
    model->GetMeetingInfo().Reset();
    PostToWindows(WM_MEETING_DAY_CHANGED);
}

void CMeetingSink::RefreshMeeting() { PostToWindows(WM_MEETING_REFRESH); }

void CMeetingSink::OnCalendarClosed() { PostToWindows(WM_MEETING_CALENDAR_CLOSED); }

void CMeetingSink::ShowCalendar() { PostToWindows(WM_MEETING_SHOW_CALENDAR); }

void CMeetingSink::StartInstantMeeting() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    int state = model->GetMeetingAccountState();
    // State -1 ends the request, 0 asks through the tab first, and other values start at once.
    if (state == -1)
        return;
    if (state == 0) {
        // The tab runs the account dialog and answers the account state afterwards.
        LRESULT answer = SendToWindows(WM_MEETING_SHOW_ACCOUNT_DLG, 0);
        // 0 also comes back when no live window took the message, and -1 when the sink is not
        // ready, so the meeting starts only on some other answer.
        if (answer == 0 || answer == -1)
            return;
    }
    model->StartInstantMeeting(std::vector<std::string>());
}

void CMeetingSink::ShowMeetingDetail(const std::u16string& eventId) {
    CMeetingMgr::GetInstance()->ViewMeetingDetail(&eventId);
}

// The service decides between joining and starting.
void CMeetingSink::StartMeeting(const std::u16string* eventId) { CMeetingMgr::GetInstance()->JoinMeeting(eventId); }

void CMeetingSink::JoinMeeting(const std::u16string* eventId) { CMeetingMgr::GetInstance()->JoinMeeting(eventId); }

// IMeetingObserver

void CMeetingSink::OnMeetingList(const std::string& listUtf8) {
    CMeetingMgr::GetInstance()->SetMeetingList(listUtf8);
    PostToWindows(WM_MEETING_LIST);
}

void CMeetingSink::OnMeetingDetailForRemind(const std::u16string& listXml, const std::u16string& infoXml) {
    CMeetingMgr::GetInstance()->ParseMeetingInfoEx(listXml, infoXml);
    PostToWindows(WM_MEETING_REMIND_INFO);
}

void CMeetingSink::OnInviteAttendees(const std::u16string& infoXml, bool remember) {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    if (model->CheckMeetingInfoKey(infoXml, remember)) {
        model->GetMeetingInfo().Reset();
        model->ParseMeetingInfo(infoXml);
    }
    PostToWindows(WM_MEETING_SHOW_INVITE);
}

void CMeetingSink::OnRemindAttendees(const std::u16string& infoXml) {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->GetMeetingInfo().Reset();
    model->ParseMeetingInfo(infoXml);
    PostToWindows(WM_MEETING_SHOW_REMIND);
}

void CMeetingSink::OnSelectNextMeeting() { PostToWindows(WM_MEETING_SELECT_NEXT); }

void CMeetingSink::OnMeetingStatusChanged() {
    CMeetingMgr::GetInstance()->UpdateMeetingStatus();
    PostToWindows(WM_MEETING_STATUS_CHANGED);
}

// Without a meeting service the model leaves the day as it is; the list follows through OnMeetingList.
void CMeetingSink::OnRefreshToday() { CMeetingMgr::GetInstance()->RefreshToday(true); }

// The id's characters stay owned here: a send returns only once the tab has handled it.
void CMeetingSink::OnMeetingInProgress(const std::u16string& eventId) {
    SendToWindows(WM_MEETING_IN_PROGRESS, reinterpret_cast<WPARAM>(eventId.c_str()));
}

void CMeetingSink::OnMeetingNotInProgress(const std::u16string& eventId) {
    SendToWindows(WM_MEETING_NOT_IN_PROGRESS, reinterpret_cast<WPARAM>(eventId.c_str()));
}

void CMeetingSink::OnInitOutlookFailed() { PostToWindows(WM_MEETING_INIT_OUTLOOK_FAILED); }

void CMeetingSink::Reserved() {}

// The tab needs the account state even before the service is ready.
void CMeetingSink::OnOnlineAccountStateChanged(bool ready) {
    PostToAllWindows(ready ? WM_MEETING_ONLINE_ACCOUNT_READY : WM_MEETING_ONLINE_ACCOUNT_NOT_READY);
}

void CMeetingSink::OnMeetingAccountDeleted(bool, const std::u16string&) { PostToWindows(WM_MEETING_ACCOUNT_DELETED); }

void CMeetingSink::OnMeetingAccountReady(const std::u16string&) { PostToWindows(WM_MEETING_ACCOUNT_READY); }

void CMeetingSink::OnInitMeetingResult(int code) {
    // Going through uint32_t stops sign extension on 64-bit: -1 arrives as 0xFFFFFFFF, and casting
    // to int gives the code back.
    SendToWindows(WM_MEETING_INIT_RESULT, static_cast<WPARAM>(static_cast<uint32_t>(code)));
}

// IServiceObserver

void CMeetingSink::OnServiceReady() {
    // Set before the posts below, which PostToWindows would otherwise drop.
    m_ready = true;
    // Neither the sink nor the model keeps a reference: the framework's own keeps the service alive.
    auto meetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory);
    CMeetingMgr::GetInstance()->SetMeetingService(meetingService.get());
    meetingService.reset();
    PostToWindows(WM_MEETING_SERVICE_READY);
    PostToWindows(WM_MEETING_DAY_CHANGED);
    CContactMgr* contacts = CContactMgr::GetInstance();
    contacts->GetContactService();
    contacts->SetContactObserver(static_cast<IContactObserver*>(this));
    // Fetching the instant-message service registers the command receiver as well.
    CInstantMessageMgr::GetInstance()->GetInstantMessageService();
}

// Helpers

void CMeetingSink::PostToWindows(UINT message) {
    // Early events are dropped, not queued, though a model change already made by the caller
    // stays.
    if (!m_ready)
        return;
    PostToAllWindows(message);
}

void CMeetingSink::PostToAllWindows(UINT message) {
    EnterCriticalSection(&m_lock);
    // Posting only queues the message, so holding the lock through the loop does not wait on a
    // handler.
    for (HWND window : m_windows)
        PostMessageW(window, message, 0, 0);
    LeaveCriticalSection(&m_lock);
}

std::vector<HWND> CMeetingSink::WindowsSnapshot() {
    EnterCriticalSection(&m_lock);
    // The caller works on a copy, so a window unregistered after this point can still get the
    // message being sent.
    std::vector<HWND> windows(m_windows.begin(), m_windows.end());
    LeaveCriticalSection(&m_lock);
    return windows;
}

// The lock is not held while a window handles the message: the handler may call back into the sink.
LRESULT CMeetingSink::SendToWindows(UINT message, WPARAM wParam) {
    if (!m_ready)
        return -1;
    LRESULT result = 0;
    for (HWND window : WindowsSnapshot()) {
        // Only a live window answers; a handle whose window is gone must not decide for the caller.
        if (!IsWindow(window))
            continue;
        // The last live window's answer wins: after answers 1 and then 0 the caller sees 0.
        result = SendMessageW(window, message, wParam, 0);
    }
    return result;
}
