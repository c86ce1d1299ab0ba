// The master meeting-service callback: both framework meeting callbacks in one object, fanning every event out
// to the meeting observers, the instant-meeting observers and the neighbouring controllers. The framework gets
// clones of it; the master itself is never registered.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RQFSolvane/MeetingService.h"

class IMeetingObserver;
class IInstantMeetingObserver;
struct TQRMeetingInfo;

class CMeetingServiceCallback : public RQFSolvane::MeetingCallback, public RQFSolvane::MeetingAccountCallback {
public:
    CMeetingServiceCallback();
    ~CMeetingServiceCallback() override;

    void AddMeetingObserver(IMeetingObserver* observer);
    void AddInstantMeetingObserver(IInstantMeetingObserver* observer);
    // Clones made earlier keep their own sets.
    void RemoveMeetingObserver(IMeetingObserver* observer);
    void RemoveInstantMeetingObserver(IInstantMeetingObserver* observer);
    // A new object with copies of both sets; the caller owns it.
    CMeetingServiceCallback* Clone() const;

    // The value between "<key>" and "</key>" in one block, unchanged; "" when either tag is missing.
    static std::string GetTagValue(const std::string& block, const std::string& key);
    // Every complete "<tqr_info>" block of the text, in text order.
    static std::vector<TQRMeetingInfo> ReadTQRMeetingInfo(const std::string& text);

    // Each face keeps its base's name: "MeetingCallback" and "MeetingAccountCallback".

    // MeetingCallback
    void onMeetingAccountStateChanged(int32_t state) override;
    void onCalendarStateChanged(int32_t state) override;
    void onMeetingList(std::shared_ptr<RQFSolvane::MeetingListRequest> request,
                       std::shared_ptr<RQFSolvane::MeetingList> meetings, int32_t result) override;
    void onMeetingListCleared() override;
    void onMeetingDetailForRemind(std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onTQRMeetingInfo(std::string tqrInfo) override;
    void onInitOutlookFailed() override;
    void onInitMeetingResult(int code) override;
    void onMeetingInProgress(std::string eventId, std::string text) override;
    void onMeetingNotInProgress(std::string eventId, std::string text) override;
    void onMeetingStarted(std::string meetingKey, std::string sessionName, bool isHost) override;
    void onMeetingDeclined(std::string sessionName, std::string buddy) override;
    void onMeetingEnded(std::string meetingKey, std::string sessionName, bool flag) override;
    void onMeetingError(std::string sessionName, int32_t code) override;
    void onMeetingInvitationReceived(std::string sessionName, std::string text) override;
    void onMeetingInvitationCanceled(std::string sessionName) override;
    void onMeetingAdded(std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onMeetingUpdated(std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onMeetingRemoved(std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onMeetingStatusText(std::string text) override;
    void onShowMeetingWaitDialog() override;
    void onHideMeetingWaitDialog() override;
    void onShowMeetingErrorDialog(int32_t code) override;
    void onMeetingClientReady() override;
    void onMeetingClientClosed() override;

    // MeetingAccountCallback
    void onSetMeetingAccount(bool success, std::string site,
                             std::shared_ptr<RQFSolvane::MeetingAccount> account) override;
    void onIsSSOSite(std::string site, int state) override;
    void onDelMeetingAccount(std::string site) override;
    void onSignInBySSO(std::string siteUrl, int32_t value) override;

    using MeetingObservers = std::set<IMeetingObserver*>;
    using InstantMeetingObservers = std::set<IInstantMeetingObserver*>;

private:
    // Runs the fan-out on the user-interface thread with copies of both sets: this clone may be unregistered and
    // gone before a handed-over event runs.
    template <class Fn>
    void HandOver(Fn fn) const;

    MeetingObservers m_meetingObservers;
    InstantMeetingObservers m_instantMeetingObservers;
};
