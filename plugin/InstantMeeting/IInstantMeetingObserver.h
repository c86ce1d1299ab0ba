// Instant-meeting events of the meeting service, fanned out by the meeting-service callback on the framework's
// calling thread. Texts are the framework's UTF-8 values.
#pragma once

#include <cstdint>
#include <string>

class IInstantMeetingObserver {
public:
    virtual void onShowMeetingWaitDialog() = 0;
    virtual void onHideMeetingWaitDialog() = 0;
    virtual void onShowMeetingErrorDialog(int32_t value) = 0;
    virtual void onMeetingStarted(const std::string& meetingKey, const std::string& sessionName, bool isHost) = 0;
    virtual void onMeetingError(const std::string& sessionName, int32_t code) = 0;
    virtual void onMeetingEnded(const std::string& meetingKey, const std::string& sessionName, bool flag) = 0;
    virtual void onMeetingInvitationReceived(const std::string& sessionName) = 0;
    virtual void onMeetingInvitationCanceled(const std::string& sessionName) = 0;
    virtual void onMeetingDeclined(const std::string& sessionName, const std::string& buddy) = 0;

protected:
    ~IInstantMeetingObserver() = default;
};
