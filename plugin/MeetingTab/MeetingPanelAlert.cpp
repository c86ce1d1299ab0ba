// The Meetings tab's share of the meeting-alert path: a received command becomes an alert toast.
#include "InstantMessageMgr.h"
#include "MIMeetingAlertNotification.h"
#include "MeetingPanel.h"

void CMeetingPanel::OnMeetingAlertMessage(const ImCmdInfo& command) {
    if (command.code != IM_CMD_ATTENDEE_REMINDER && command.code != IM_CMD_MEETING_INVITATION)
        return;
    MeetingAlertInfo alert;
    alert.ShowAndClear(command);
}
