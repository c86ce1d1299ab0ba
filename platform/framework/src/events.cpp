#include "fw/Events.h"

#include "fw/StandIns.h"
#include "fw/World.h"

namespace fw {

// Takes its strings by value and moves them in; the getters then return copies, so callers cannot
// alter the object.
MeetingObject::MeetingObject(std::string id, std::string listXml, std::string detailXml)
    : m_id(std::move(id)), m_listXml(std::move(listXml)), m_detailXml(std::move(detailXml)) {}

std::string MeetingObject::getId() { return m_id; }
std::string MeetingObject::getListXml() { return m_listXml; }
std::string MeetingObject::getDetailXml() { return m_detailXml; }

MeetingDayRequest::MeetingDayRequest(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

int MeetingDayRequest::getYear() { return m_year; }
int MeetingDayRequest::getMonth() { return m_month; }
int MeetingDayRequest::getDay() { return m_day; }

MeetingEvents::MeetingEvents(World& world) : m_world(world) {}

// The parameters are copied into the function, so delivery may happen after the event method has
// returned. Commas inside the callback's parentheses do not split the macro argument, so calls
// with several arguments work as they stand.
#define FW_MEETING_EVENT(call) \
    m_world.meetingSession().meetingCallbacks().deliver([=](RQFSolvane::MeetingCallback& callback) { callback.call; })
#define FW_ACCOUNT_EVENT(call)                                                                      \
    m_world.meetingAccountService().accountCallbacks().deliver(                                     \
        [=](RQFSolvane::MeetingAccountCallback& callback) { callback.call; })

void MeetingEvents::meetingAccountStateChanged(int32_t state) { FW_MEETING_EVENT(onMeetingAccountStateChanged(state)); }
void MeetingEvents::calendarStateChanged(int32_t state) { FW_MEETING_EVENT(onCalendarStateChanged(state)); }

// Turns each list text into a meeting object, keeping the given order. No texts give an empty
// list, not a null one. The callbacks all receive the same request and list objects, so a change
// made by one would be seen by the next.
void MeetingEvents::meetingList(std::vector<std::string> listXmls, int year, int month, int day, int32_t result) {
    auto meetings = std::make_shared<RQFSolvane::MeetingList>();
    // Only the list text is filled in; the id and the detail text stay empty. Moving is fine
    // because the vector is this method's own copy.
    for (auto& xml : listXmls)
        meetings->push_back(std::make_shared<MeetingObject>(std::string(), std::move(xml), std::string()));
    auto request = std::make_shared<MeetingDayRequest>(year, month, day);
    FW_MEETING_EVENT(onMeetingList(request, meetings, result));
}

void MeetingEvents::meetingListCleared() { FW_MEETING_EVENT(onMeetingListCleared()); }

// Unlike the entries of meetingList, this meeting carries both the list and the detail text,
// though its id is empty too.
void MeetingEvents::meetingDetailForRemind(std::string listXml, std::string detailXml) {
    auto meeting = std::make_shared<MeetingObject>(std::string(), std::move(listXml), std::move(detailXml));
    FW_MEETING_EVENT(onMeetingDetailForRemind(meeting));
}

void MeetingEvents::tqrMeetingInfo(std::string text) { FW_MEETING_EVENT(onTQRMeetingInfo(text)); }
void MeetingEvents::initOutlookFailed() { FW_MEETING_EVENT(onInitOutlookFailed()); }
void MeetingEvents::initMeetingResult(int code) { FW_MEETING_EVENT(onInitMeetingResult(code)); }
void MeetingEvents::meetingInProgress(std::string eventId, std::string text) {
    FW_MEETING_EVENT(onMeetingInProgress(eventId, text));
}
void MeetingEvents::meetingNotInProgress(std::string eventId, std::string text) {
    FW_MEETING_EVENT(onMeetingNotInProgress(eventId, text));
}
void MeetingEvents::meetingStarted(std::string meetingKey, std::string sessionName, bool isHost) {
    FW_MEETING_EVENT(onMeetingStarted(meetingKey, sessionName, isHost));
}
void MeetingEvents::meetingDeclined(std::string sessionName, std::string buddy) {
    FW_MEETING_EVENT(onMeetingDeclined(sessionName, buddy));
}
void MeetingEvents::meetingEnded(std::string meetingKey, std::string sessionName, bool flag) {
    FW_MEETING_EVENT(onMeetingEnded(meetingKey, sessionName, flag));
}
void MeetingEvents::meetingError(std::string sessionName, int32_t code) {
    FW_MEETING_EVENT(onMeetingError(sessionName, code));
}
void MeetingEvents::meetingInvitationReceived(std::string sessionName, std::string text) {
    FW_MEETING_EVENT(onMeetingInvitationReceived(sessionName, text));
}
void MeetingEvents::meetingInvitationCanceled(std::string sessionName) {
    FW_MEETING_EVENT(onMeetingInvitationCanceled(sessionName));
}
// The captured shared pointer keeps the meeting alive until delivery. The meeting is passed on as
// given, so a null one would reach the callbacks as null.
void MeetingEvents::meetingAdded(std::shared_ptr<RQFSolvane::Meeting> meeting) { FW_MEETING_EVENT(onMeetingAdded(meeting)); }
void MeetingEvents::meetingUpdated(std::shared_ptr<RQFSolvane::Meeting> meeting) {
    FW_MEETING_EVENT(onMeetingUpdated(meeting));
}
void MeetingEvents::meetingRemoved(std::shared_ptr<RQFSolvane::Meeting> meeting) {
    FW_MEETING_EVENT(onMeetingRemoved(meeting));
}
void MeetingEvents::meetingStatusText(std::string text) { FW_MEETING_EVENT(onMeetingStatusText(text)); }
void MeetingEvents::showMeetingWaitDialog() { FW_MEETING_EVENT(onShowMeetingWaitDialog()); }
void MeetingEvents::hideMeetingWaitDialog() { FW_MEETING_EVENT(onHideMeetingWaitDialog()); }
void MeetingEvents::showMeetingErrorDialog(int32_t code) { FW_MEETING_EVENT(onShowMeetingErrorDialog(code)); }
void MeetingEvents::meetingClientReady() { FW_MEETING_EVENT(onMeetingClientReady()); }
void MeetingEvents::meetingClientClosed() { FW_MEETING_EVENT(onMeetingClientClosed()); }

// Sends only the notification: unlike MeetingAccountServiceStandIn::setMeetingAccount, it leaves
// the account list and the default account alone. The caller decides whether account is null on
// failure.
void MeetingEvents::setMeetingAccount(bool success, std::string site,
                                      std::shared_ptr<RQFSolvane::MeetingAccount> account) {
    FW_ACCOUNT_EVENT(onSetMeetingAccount(success, site, account));
}
void MeetingEvents::isSSOSite(std::string site, int state) { FW_ACCOUNT_EVENT(onIsSSOSite(site, state)); }
void MeetingEvents::delMeetingAccount(std::string site) { FW_ACCOUNT_EVENT(onDelMeetingAccount(site)); }
void MeetingEvents::signInBySSO(std::string siteUrl, int32_t value) { FW_ACCOUNT_EVENT(onSignInBySSO(siteUrl, value)); }

#undef FW_MEETING_EVENT
#undef FW_ACCOUNT_EVENT

}  // namespace fw
