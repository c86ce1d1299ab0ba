// Callbacks of the meeting service and its sub-services. Slots are in the order the framework calls them;
// the ones the plug-in ignores are kept, since the order is part of the interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneCallback.h"

namespace RQFSolvane {

// A declaration is enough, as the account is passed on only through a shared pointer.
class MeetingAccount;

// One meeting as the meeting service hands it over: its list document ("Meetings" root) and its detail document.
class RQF_API Meeting : public SolvaneBusinessObject {
public:
    // Both documents are returned by value, so a caller that reads one repeatedly does better to
    // keep the string.
    virtual std::string getListXml() = 0;
    virtual std::string getDetailXml() = 0;
};

// The day a meeting list answers.
class RQF_API MeetingListRequest {
public:
    virtual ~MeetingListRequest();
    virtual int getYear() = 0;
    virtual int getMonth() = 0;
    virtual int getDay() = 0;
};

using MeetingList = std::vector<std::shared_ptr<Meeting>>;

// Apart from getName, every method is pure, so an implementer must define even those it ignores.
// Inserting or moving one shifts the virtual table index of those after it, and code built against
// the old order would then call the wrong slot.
class RQF_API MeetingCallback : public SolvaneCallback {
public:
    std::string getName() override;
    virtual void onMeetingAccountStateChanged(int32_t state) = 0;
    virtual void onCalendarStateChanged(int32_t state) = 0;
    // The request comes back with the list, so a receiver can tell which day is answered and drop
    // a reply for a day it no longer shows.
    virtual void onMeetingList(std::shared_ptr<MeetingListRequest> request, std::shared_ptr<MeetingList> meetings,
                               int32_t result) = 0;
    // Carries no day, unlike the list above.
    virtual void onMeetingListCleared() = 0;
    virtual void onMeetingDetailForRemind(std::shared_ptr<Meeting> meeting) = 0;
    virtual void onTQRMeetingInfo(std::string tqrInfo) = 0;
    virtual void onInitOutlookFailed() = 0;
    virtual void onInitMeetingResult(int code) = 0;
    // This and the next method have the same parameters, so one helper with a flag can serve both.
    virtual void onMeetingInProgress(std::string eventId, std::string text) = 0;
    virtual void onMeetingNotInProgress(std::string eventId, std::string text) = 0;
    // The key comes before the session name here, while onMeetingDeclined starts with the session
    // name. Both are plain strings, so swapped arguments compile without a warning.
    virtual void onMeetingStarted(std::string meetingKey, std::string sessionName, bool isHost) = 0;
    virtual void onMeetingDeclined(std::string sessionName, std::string buddy) = 0;
    virtual void onMeetingEnded(std::string meetingKey, std::string sessionName, bool flag) = 0;
    virtual void onMeetingError(std::string sessionName, int32_t code) = 0;
    virtual void onMeetingInvitationReceived(std::string sessionName, std::string text) = 0;
    virtual void onMeetingInvitationCanceled(std::string sessionName) = 0;
    // Added, updated and removed report one meeting at a time, whereas onMeetingList delivers a
    // whole day.
    virtual void onMeetingAdded(std::shared_ptr<Meeting> meeting) = 0;
    virtual void onMeetingUpdated(std::shared_ptr<Meeting> meeting) = 0;
    virtual void onMeetingRemoved(std::shared_ptr<Meeting> meeting) = 0;
    virtual void onMeetingStatusText(std::string text) = 0;
    // Neither this nor the hide call says which meeting is meant.
    virtual void onShowMeetingWaitDialog() = 0;
    virtual void onHideMeetingWaitDialog() = 0;
    virtual void onShowMeetingErrorDialog(int32_t code) = 0;
    virtual void onMeetingClientReady() = 0;
    virtual void onMeetingClientClosed() = 0;
};

// Results are matched to a request by the site text, since no request object is passed back.
class RQF_API MeetingAccountCallback : public SolvaneCallback {
public:
    std::string getName() override;
    // account may be empty.
    virtual void onSetMeetingAccount(bool success, std::string site, std::shared_ptr<MeetingAccount> account) = 0;
    // state: 0 no, 1 single sign-on site, 2 not known yet.
    virtual void onIsSSOSite(std::string site, int state) = 0;
    // Has no success flag, unlike onSetMeetingAccount.
    virtual void onDelMeetingAccount(std::string site) = 0;
    virtual void onSignInBySSO(std::string siteUrl, int32_t value) = 0;
};

// Personal-room meetings.
class RQF_API TQRMeetingCallback : public SolvaneCallback {
public:
    std::string getName() override;
    virtual void onTQRMeetingStateChanged(int state, std::shared_ptr<Meeting> meeting) = 0;
    // The result is a plain number and comes before the meeting, as the state does above.
    virtual void onTQRMeetingStarted(int result, std::shared_ptr<Meeting> meeting) = 0;
    virtual void onTQRMeetingEnded(std::shared_ptr<Meeting> meeting) = 0;
};

// Screen sharing.
class RQF_API DSCallback : public SolvaneCallback {
public:
    std::string getName() override;
    virtual void onDSStarted(std::string conversationName) = 0;
    virtual void onDSDeclined(std::string buddy) = 0;
    virtual void onDSAccepted(std::string text) = 0;
    virtual void onDSEnded(std::string text) = 0;
    // Has the same parameters as onShareFailed below, so the compiler will not notice if the two
    // are mixed up.
    virtual void onDSError(std::string text, int code) = 0;
    virtual void onDSInvitationReceived(std::string peer) = 0;
    virtual void onDSInvitationCanceled(std::string text) = 0;
    // Joining and leaving are reported without saying who, so a receiver that needs the name must
    // get it elsewhere.
    virtual void onUserJoined() = 0;
    virtual void onUserTryLeave(int32_t value) = 0;
    virtual void onUserLeft() = 0;
    // One method both shows and hides, where MeetingCallback has a pair for its wait dialog.
    virtual void onShowStartingDialog(bool show) = 0;
    virtual void onRequestMinimizeWindow() = 0;
    virtual void onRequestRestoreWindow() = 0;
    virtual void onDSStatusChanged() = 0;
    virtual void onRemoteControlChanged() = 0;
    virtual void onSharingStopped(std::string text) = 0;
    virtual void onCleanUp() = 0;
    virtual void onCleanSession(std::string peer) = 0;
    virtual void onShareFailed(std::string text, int code) = 0;
    // Overrides must use this exact spelling; under any other, the method stays pure and the class
    // cannot be instantiated.
    virtual void onPreseceChange() = 0;
};

}  // namespace RQFSolvane
