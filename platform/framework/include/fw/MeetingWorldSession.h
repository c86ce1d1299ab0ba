// The meeting-session service answering from the meeting world: a request is answered at once, and the list, the
// details or the personal-room data follow later through the meeting callbacks, as the real service does.
#pragma once

#include "fw/StandIns.h"

namespace fw {

class RQF_API MeetingWorldSession : public MeetingSessionStandIn {
public:
    explicit MeetingWorldSession(World& world) : MeetingSessionStandIn(world) {}

    // Answers "listMeetings", "refreshMeetings", "requestMeetingInfo": 0 unless set; only 0 sends anything.
    int listMeetings(int year, int month, int day) override;
    int refreshMeetings() override;
    // Today's list, marked as the selected day's when today is the day listed last.
    void refreshTodayMeetings(bool force) override;
    // An unknown meeting gets 0x80004005.
    int requestMeetingInfo(std::string eventId) override;
    void requestTQRMeetingInfo(std::string meetingKeys) override;

private:
    void deliverList(int year, int month, int day, bool selectedDay);
};

}  // namespace fw
