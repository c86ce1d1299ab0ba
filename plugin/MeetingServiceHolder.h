// The process-wide access point to the framework's meeting service and its session and desktop-share
// sub-services; thin wrappers that answer a default when the service is missing.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RQFSolvane/RQFSolvane.h"

// Personal-room meeting events, registered with the meeting service once per lookup.
class TQRMeetingCallbackDispatch : public RQFSolvane::TQRMeetingCallback {
public:
    std::string getName() override { return "TQRMeetingCallback"; }
    void onTQRMeetingStateChanged(int state, std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onTQRMeetingStarted(int result, std::shared_ptr<RQFSolvane::Meeting> meeting) override;
    void onTQRMeetingEnded(std::shared_ptr<RQFSolvane::Meeting> meeting) override;
};

class CMeetingServiceHolder {
public:
    static CMeetingServiceHolder* GetInstance();
    ~CMeetingServiceHolder();

    void SetServiceFactory(RQFSolvane::ServiceFactory* factory);
    RQFSolvane::ServiceFactory* GetServiceFactory() const { return m_pServiceFactory; }
    std::shared_ptr<RQFSolvane::MeetingService> GetMeetingService();
    void Start();
    void Stop();
    void Release();

    bool IsMeetingServiceEnabled();
    bool IsMeetingServiceAvailable();
    bool IsTQREnabled();
    void RequestTQRMeetingInfo(const std::string& keys);
    bool CanStartMeeting();
    bool CanJoinMeeting();
    // 0: accepted; -1 without a meeting-session service.
    int JoinMeeting(const std::string& eventId);
    bool StartInstantMeeting(const std::string& text, std::shared_ptr<std::vector<std::string>> invitees);
    bool ReInviteToMeeting(const std::string& buddy);
    bool AcceptMeetingInvitation(const std::string& key);
    bool DeclineMeetingInvitation(const std::string& key);
    int GetMeetingLastError();
    // The kept meeting-session service, null without one.
    std::shared_ptr<RQFSolvane::MeetingSessionService> GetMeetingSessionService();

    void AddDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback);
    void RemoveDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback);
    bool IsDesktopShareEnabled(const std::string& participant);
    bool StartDesktopShare(const std::string& participant);
    bool AcceptDSInvitation(const std::string& key);
    bool DeclineDSInvitation(const std::string& key);
    bool StopDesktopShare();
    void ReInviteToDesktopShare();
    void CancelDesktopShare();

    bool IsDplModeForMeetingService();
    RQFSolvane::ContactService* GetContactService();
    RQFSolvane::Contact* FindContactByUri(const std::string& address);
    RQFSolvane::ChangeNotifier* GetContactChangeNotifier(const std::string& address);

private:
    CMeetingServiceHolder();

    RQFSolvane::ServiceFactory* m_pServiceFactory = nullptr;
    std::shared_ptr<RQFSolvane::MeetingService> m_spMeetingService;
    std::shared_ptr<TQRMeetingCallbackDispatch> m_spDispatch;
    std::shared_ptr<RQFSolvane::DesktopShareService> m_spDesktopShareService;
    std::shared_ptr<RQFSolvane::MeetingSessionService> m_spMeetingSessionService;
    // Keeps concurrent first calls from registering the dispatch twice.
    std::recursive_mutex m_lookupLock;
    bool m_bDispatchRegistered = false;
};
