// The meeting-session service as far as it is not the meeting world's: callbacks, readiness, invitations and the
// other answers a test sets.
#include "fw/StandIns.h"

namespace fw {

// The callback list is built on the dispatcher of the same world that takes the recorded calls and
// supplies the answers.
MeetingSessionStandIn::MeetingSessionStandIn(World& world) : m_world(world), m_callbacks(world.dispatcher()) {}

// Every call is logged under one service name, with the operation string as the second part of the
// key. Arguments arrive by value and are moved on, so callers can pass a braced list.
void MeetingSessionStandIn::record(const std::string& operation, std::vector<std::string> args) {
    m_world.calls().record("MeetingSessionService", operation, std::move(args));
}

// The operation string here has to match the one a test sets its answer under; a misspelling would
// leave the set answer unused.
bool MeetingSessionStandIn::answerBool(const std::string& operation, bool defaultValue) {
    return m_world.answers().getBool("MeetingSessionService", operation, defaultValue);
}

// Answers are kept as long long, so callers returning int or int32_t narrow them with a cast, and
// larger values don't survive that.
long long MeetingSessionStandIn::answerInt(const std::string& operation, long long defaultValue) {
    return m_world.answers().getInt("MeetingSessionService", operation, defaultValue);
}

void MeetingSessionStandIn::addMeetingCallback(std::shared_ptr<RQFSolvane::MeetingCallback> callback) {
    record("addMeetingCallback");
    m_callbacks.add(std::move(callback));
}

void MeetingSessionStandIn::removeMeetingCallback(std::shared_ptr<RQFSolvane::MeetingCallback> callback) {
    record("removeMeetingCallback");
    m_callbacks.remove(callback);
}

// Like the other queries here, this logs the call before looking up the answer, so a test sees the
// attempt even when the answer is false.
bool MeetingSessionStandIn::isMeetingAccountReady() {
    record("isMeetingAccountReady");
    return answerBool("isMeetingAccountReady", true);
}

bool MeetingSessionStandIn::isCalendarReady() {
    record("isCalendarReady");
    return answerBool("isCalendarReady", true);
}

void MeetingSessionStandIn::viewMeetingDetail(std::string eventId) { record("viewMeetingDetail", {eventId}); }

bool MeetingSessionStandIn::canStartMeeting() {
    record("canStartMeeting");
    return answerBool("canStartMeeting", true);
}

bool MeetingSessionStandIn::canJoinMeeting() {
    record("canJoinMeeting");
    return answerBool("canJoinMeeting", true);
}

// The event id is only logged, not looked up among the world's meetings, so an unknown id gets the
// same answer as a known one.
int MeetingSessionStandIn::joinMeeting(std::string eventId) {
    record("joinMeeting", {eventId});
    return static_cast<int>(answerInt("joinMeeting", 0));
}

bool MeetingSessionStandIn::startInstantMeeting(std::string text, std::shared_ptr<std::vector<std::string>> invitees) {
    std::string list;
    // A null list is accepted and logged as an empty string, just like an empty list. Otherwise
    // the names are joined with semicolons and no trailing one: "a", "b" becomes "a;b".
    if (invitees)
        for (size_t i = 0; i < invitees->size(); ++i)
            list += (i ? ";" : "") + (*invitees)[i];
    record("startInstantMeeting", {text, list});
    return answerBool("startInstantMeeting", true);
}

bool MeetingSessionStandIn::reInviteToMeeting(std::string buddy) {
    record("reInviteToMeeting", {buddy});
    return answerBool("reInviteToMeeting", true);
}

// No invitation state is kept: accepting and then declining the same key yields true both times
// unless a test sets other answers.
bool MeetingSessionStandIn::acceptMeetingInvitation(std::string invitationKey) {
    record("acceptMeetingInvitation", {invitationKey});
    return answerBool("acceptMeetingInvitation", true);
}

bool MeetingSessionStandIn::declineMeetingInvitation(std::string invitationKey) {
    record("declineMeetingInvitation", {invitationKey});
    return answerBool("declineMeetingInvitation", true);
}

// This value is independent of the other methods: an error answer set for joinMeeting, for
// instance, doesn't change what is returned here.
int32_t MeetingSessionStandIn::getLastError() {
    record("getLastError");
    return static_cast<int32_t>(answerInt("getLastError", 0));
}

int MeetingSessionStandIn::sendEmail(std::string recipients, std::string subject, std::string message,
                                     std::string meetingKey) {
    record("sendEmail", {recipients, subject, message, meetingKey});
    return static_cast<int>(answerInt("sendEmail", 0));
}

int MeetingSessionStandIn::getCalendarType() {
    record("getCalendarType");
    return static_cast<int>(answerInt("getCalendarType", 0));
}

void MeetingSessionStandIn::showMeetNowOptions() { record("showMeetNowOptions"); }

bool MeetingSessionStandIn::joinMeetingByUrl(std::string joinUrl) {
    record("joinMeetingByUrl", {joinUrl});
    return answerBool("joinMeetingByUrl", true);
}

void MeetingSessionStandIn::openMeetingSitePage(std::string query) { record("openMeetingSitePage", {query}); }

}  // namespace fw
