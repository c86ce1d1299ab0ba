// Raising the meeting service's events from a test or the demo, as the framework does: each reaches the callbacks
// registered when its delivery runs, on the dispatcher's delivery thread (the user-interface thread's loop unless
// a worker was asked for). Meeting-list answers to the plug-in's own requests come from the meeting world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RQFSolvane/MeetingService.h"

namespace fw {

class World;

// A meeting object as the service hands it over: its list document and its detail document.
class RQF_API MeetingObject : public RQFSolvane::Meeting {
public:
    MeetingObject(std::string id, std::string listXml, std::string detailXml);
    std::string getId() override;
    std::string getListXml() override;
    std::string getDetailXml() override;

private:
    std::string m_id;
    std::string m_listXml;
    std::string m_detailXml;
};

// A meeting-list request as the service hands it back: the day it asked for.
class RQF_API MeetingDayRequest : public RQFSolvane::MeetingListRequest {
public:
    MeetingDayRequest(int year, int month, int day);
    int getYear() override;
    int getMonth() override;
    int getDay() override;

private:
    int m_year;
    int m_month;
    int m_day;
};

class RQF_API MeetingEvents {
public:
    explicit MeetingEvents(World& world);

    // Meeting callbacks.
    void meetingAccountStateChanged(int32_t state);
    void calendarStateChanged(int32_t state);
    // One meeting object per list text, in order; the request names the day.
    void meetingList(std::vector<std::string> listXmls, int year = 0, int month = 0, int day = 0, int32_t result = 0);
    void meetingListCleared();
    void meetingDetailForRemind(std::string listXml, std::string detailXml);
    void tqrMeetingInfo(std::string text);
    void initOutlookFailed();
    void initMeetingResult(int code);
    void meetingInProgress(std::string eventId, std::string text = std::string());
    void meetingNotInProgress(std::string eventId, std::string text = std::string());
    void meetingStarted(std::string meetingKey, std::string sessionName, bool isHost);
    void meetingDeclined(std::string sessionName, std::string buddy);
    void meetingEnded(std::string meetingKey, std::string sessionName, bool flag);
    void meetingError(std::string sessionName, int32_t code);
    void meetingInvitationReceived(std::string sessionName, std::string text = std::string());
    void meetingInvitationCanceled(std::string sessionName);
    void meetingAdded(std::shared_ptr<RQFSolvane::Meeting> meeting);
    void meetingUpdated(std::shared_ptr<RQFSolvane::Meeting> meeting);
    void meetingRemoved(std::shared_ptr<RQFSolvane::Meeting> meeting);
    void meetingStatusText(std::string text);
    void showMeetingWaitDialog();
    void hideMeetingWaitDialog();
    void showMeetingErrorDialog(int32_t code);
    void meetingClientReady();
    void meetingClientClosed();

    // Meeting-account callbacks.
    void setMeetingAccount(bool success, std::string site,
                           std::shared_ptr<RQFSolvane::MeetingAccount> account = nullptr);
    void isSSOSite(std::string site, int state);
    void delMeetingAccount(std::string site);
    void signInBySSO(std::string siteUrl, int32_t value = 0);

private:
    World& m_world;
};

}  // namespace fw
