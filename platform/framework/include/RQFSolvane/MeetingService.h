// The meeting service and its sub-services: meeting sessions (lists, details, joining, instant meetings),
// screen sharing and meeting-site accounts. Only the meeting service is known to the factory by name; the
// sub-services are reached through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/MeetingCallback.h"
#include "RQFSolvane/SolvaneService.h"
#include "SecureString.h"

namespace RQFSolvane {

class RQF_API MeetingAccount {
public:
    virtual ~MeetingAccount();
    virtual std::string getSiteURL() = 0;
    virtual std::string getUserName() = 0;
    virtual std::shared_ptr<rqf::SecureString> getPassword() = 0;
    virtual bool isDeletable() = 0;
    virtual bool hasCredentials() = 0;
    // 1: single sign-on.
    virtual int getSSOState() = 0;
    // 0 meeting service, 1 on-premises server.
    virtual int getServerType() = 0;
};

class RQF_API MeetingSessionService : public SolvaneService {
public:
    // Callbacks are told apart by pointer identity.
    virtual void addMeetingCallback(std::shared_ptr<MeetingCallback> callback) = 0;
    virtual void removeMeetingCallback(std::shared_ptr<MeetingCallback> callback) = 0;
    virtual bool isMeetingAccountReady() = 0;
    virtual bool isCalendarReady() = 0;
    // 0: the list follows through onMeetingList; otherwise the low 16 bits: 0 ok, 30-32 certificate invalid.
    virtual int listMeetings(int year, int month, int day) = 0;
    virtual int refreshMeetings() = 0;
    virtual void refreshTodayMeetings(bool force) = 0;
    // 0x80004005: failed.
    virtual int requestMeetingInfo(std::string eventId) = 0;
    virtual void viewMeetingDetail(std::string eventId) = 0;
    // Keys joined with ";"; the answer follows through onTQRMeetingInfo.
    virtual void requestTQRMeetingInfo(std::string meetingKeys) = 0;
    virtual bool canStartMeeting() = 0;
    virtual bool canJoinMeeting() = 0;
    // 0: the join (or start; the service decides) was handed over.
    virtual int joinMeeting(std::string eventId) = 0;
    virtual bool startInstantMeeting(std::string text, std::shared_ptr<std::vector<std::string>> invitees) = 0;
    virtual bool reInviteToMeeting(std::string buddy) = 0;
    virtual bool acceptMeetingInvitation(std::string invitationKey) = 0;
    virtual bool declineMeetingInvitation(std::string invitationKey) = 0;
    virtual int32_t getLastError() = 0;
    // 1: failed.
    virtual int sendEmail(std::string recipients, std::string subject, std::string message,
                          std::string meetingKey) = 0;
    virtual int getCalendarType() = 0;
    virtual void showMeetNowOptions() = 0;
    virtual bool joinMeetingByUrl(std::string joinUrl) = 0;
    virtual void openMeetingSitePage(std::string query) = 0;
};

class RQF_API DesktopShareService : public SolvaneService {
public:
    virtual void addDSCallback(std::shared_ptr<DSCallback> callback) = 0;
    virtual void removeDSCallback(std::shared_ptr<DSCallback> callback) = 0;
    virtual bool isDesktopShareEnabled(std::string participant) = 0;
    virtual bool startDesktopShare(std::string participant) = 0;
    virtual bool acceptDSInvitation(std::string invitationKey) = 0;
    virtual bool stopDesktopShare() = 0;
    virtual void reInviteToDesktopShare() = 0;
    virtual void cancelDesktopShare() = 0;
    virtual bool declineDSInvitation(std::string invitationKey) = 0;
};

class RQF_API MeetingAccountService : public SolvaneService {
public:
    virtual void addMeetingAccountCallback(std::shared_ptr<MeetingAccountCallback> callback) = 0;
    virtual void removeMeetingAccountCallback(std::shared_ptr<MeetingAccountCallback> callback) = 0;
    virtual bool isAvailable() = 0;
    // Both: the service holds a usable account.
    virtual bool isAccountUsable() = 0;
    virtual bool isAccountReady() = 0;
    virtual int getMeetingAccountCount() = 0;
    // Empty when there is none.
    virtual std::shared_ptr<MeetingAccount> getMeetingAccount(int index) = 0;
    virtual std::shared_ptr<MeetingAccount> getDefaultMeetingAccount() = 0;
    // Answered through onSetMeetingAccount.
    virtual void setMeetingAccount(std::string site, std::string user, std::shared_ptr<rqf::SecureString> password) = 0;
    // Answered through onDelMeetingAccount.
    virtual void deleteMeetingAccount(std::string site) = 0;
    virtual void setSSOTicket(std::string site, std::string user, std::string ticket, unsigned long ttl) = 0;
    // 0 no, 1 single sign-on, 2 not known yet.
    virtual int isSSOSite(std::string site) = 0;
    // Answered through onIsSSOSite.
    virtual void checkSSOSite(std::string site) = 0;
    virtual int getLastErrorCode() = 0;
    // In the ANSI code page.
    virtual std::string getLastErrorText() = 0;
};

class RQF_API MeetingService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(MeetingService)
    virtual bool isTQREnabled() = 0;
    virtual bool isMeetingServiceEnabled() = 0;
    virtual std::shared_ptr<MeetingSessionService> getMeetingSessionService() = 0;
    virtual std::shared_ptr<DesktopShareService> getDesktopShareService() = 0;
    virtual std::shared_ptr<MeetingAccountService> getMeetingAccountService() = 0;
    virtual void addTQRMeetingCallback(std::shared_ptr<TQRMeetingCallback> callback) = 0;
    virtual void removeTQRMeetingCallback(std::shared_ptr<TQRMeetingCallback> callback) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // 0 none; 1 to 3 the supported calendars.
    virtual void setCalendarIntegrationType(int type) = 0;
};

}  // namespace RQFSolvane
