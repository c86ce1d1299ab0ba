// The stand-in services whose events tests and helpers raise: the meeting service with its sub-services, the
// feature sets, contacts. Each records every call in the world's CallLog and answers from the world.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fw/World.h"

namespace fw {

class RQF_API MeetingServiceStandIn : public RQFSolvane::MeetingService {
public:
    explicit MeetingServiceStandIn(World& world);

    // Answers: "isTQREnabled" and "isMeetingServiceEnabled" (true unless set); "getMeetingSessionService",
    // "getDesktopShareService", "getMeetingAccountService" set to 0 make that getter answer empty.
    bool isTQREnabled() override;
    bool isMeetingServiceEnabled() override;
    std::shared_ptr<RQFSolvane::MeetingSessionService> getMeetingSessionService() override;
    std::shared_ptr<RQFSolvane::DesktopShareService> getDesktopShareService() override;
    std::shared_ptr<RQFSolvane::MeetingAccountService> getMeetingAccountService() override;
    void addTQRMeetingCallback(std::shared_ptr<RQFSolvane::TQRMeetingCallback> callback) override;
    void removeTQRMeetingCallback(std::shared_ptr<RQFSolvane::TQRMeetingCallback> callback) override;
    void start() override;
    void stop() override;
    void setCalendarIntegrationType(int type) override;

    CallbackRegistry<RQFSolvane::TQRMeetingCallback>& tqrCallbacks() { return m_tqrCallbacks; }

private:
    World& m_world;
    CallbackRegistry<RQFSolvane::TQRMeetingCallback> m_tqrCallbacks;
};

// The meeting-session service: callbacks, readiness, invitations and the other answers a test sets. The list,
// detail and personal-room requests are answered from the meeting world by the one derived service
// (MeetingWorldSession), which makeMeetingSession makes.
class RQF_API MeetingSessionStandIn : public RQFSolvane::MeetingSessionService {
public:
    explicit MeetingSessionStandIn(World& world);

    void addMeetingCallback(std::shared_ptr<RQFSolvane::MeetingCallback> callback) override;
    void removeMeetingCallback(std::shared_ptr<RQFSolvane::MeetingCallback> callback) override;
    bool isMeetingAccountReady() override;
    bool isCalendarReady() override;
    void viewMeetingDetail(std::string eventId) override;
    bool canStartMeeting() override;
    bool canJoinMeeting() override;
    int joinMeeting(std::string eventId) override;
    bool startInstantMeeting(std::string text, std::shared_ptr<std::vector<std::string>> invitees) override;
    bool reInviteToMeeting(std::string buddy) override;
    bool acceptMeetingInvitation(std::string invitationKey) override;
    bool declineMeetingInvitation(std::string invitationKey) override;
    int32_t getLastError() override;
    int sendEmail(std::string recipients, std::string subject, std::string message, std::string meetingKey) override;
    int getCalendarType() override;
    void showMeetNowOptions() override;
    bool joinMeetingByUrl(std::string joinUrl) override;
    void openMeetingSitePage(std::string query) override;

    CallbackRegistry<RQFSolvane::MeetingCallback>& meetingCallbacks() { return m_callbacks; }

protected:
    World& world() { return m_world; }
    void record(const std::string& operation, std::vector<std::string> args = {});
    bool answerBool(const std::string& operation, bool defaultValue);
    long long answerInt(const std::string& operation, long long defaultValue);

private:
    World& m_world;
    CallbackRegistry<RQFSolvane::MeetingCallback> m_callbacks;
};

// Makes the world's meeting-session service (defined with the meeting world).
RQF_API std::shared_ptr<MeetingSessionStandIn> makeMeetingSession(World& world);

class RQF_API DesktopShareStandIn : public RQFSolvane::DesktopShareService {
public:
    explicit DesktopShareStandIn(World& world);

    // Answers: "isDesktopShareEnabled", "startDesktopShare", "acceptDSInvitation", "stopDesktopShare",
    // "declineDSInvitation" (true unless set). isDesktopShareEnabled answers per participant where one is set, and
    // false for no participant.
    void addDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) override;
    void removeDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) override;
    bool isDesktopShareEnabled(std::string participant) override;
    bool startDesktopShare(std::string participant) override;
    bool acceptDSInvitation(std::string invitationKey) override;
    bool stopDesktopShare() override;
    void reInviteToDesktopShare() override;
    void cancelDesktopShare() override;
    bool declineDSInvitation(std::string invitationKey) override;

    CallbackRegistry<RQFSolvane::DSCallback>& dsCallbacks() { return m_callbacks; }
    // Whether a share with that participant is possible, before the general answer.
    void shareableWith(const std::string& participant, bool shareable);

private:
    World& m_world;
    CallbackRegistry<RQFSolvane::DSCallback> m_callbacks;
    std::mutex m_mutex;
    std::map<std::string, bool> m_shareable;
};

class RQF_API MeetingAccountServiceStandIn : public RQFSolvane::MeetingAccountService {
public:
    explicit MeetingAccountServiceStandIn(World& world);
    ~MeetingAccountServiceStandIn() override;

    // Answers: "isAvailable" (true unless set), "setMeetingAccount" and "setSSOTicket" (the success reported, true
    // unless set; a ticket request with an empty ticket always fails), "getLastErrorCode" (0), "isSSOSite" (0 for a
    // site neither listed nor set with ssoSite). Every set and delete is answered later through the account callback,
    // as the framework does; a set that succeeds makes its site the first (default) account.
    void addMeetingAccountCallback(std::shared_ptr<RQFSolvane::MeetingAccountCallback> callback) override;
    void removeMeetingAccountCallback(std::shared_ptr<RQFSolvane::MeetingAccountCallback> callback) override;
    bool isAvailable() override;
    bool isAccountUsable() override;
    bool isAccountReady() override;
    int getMeetingAccountCount() override;
    std::shared_ptr<RQFSolvane::MeetingAccount> getMeetingAccount(int index) override;
    std::shared_ptr<RQFSolvane::MeetingAccount> getDefaultMeetingAccount() override;
    void setMeetingAccount(std::string site, std::string user, std::shared_ptr<rqf::SecureString> password) override;
    void deleteMeetingAccount(std::string site) override;
    void setSSOTicket(std::string site, std::string user, std::string ticket, unsigned long ttl) override;
    int isSSOSite(std::string site) override;
    void checkSSOSite(std::string site) override;
    int getLastErrorCode() override;
    std::string getLastErrorText() override;

    // The text getLastErrorText answers.
    void lastErrorText(const std::string& text);
    // What the service knows of a site that is not a listed account: isSSOSite answers state, or 2 until a
    // checkSSOSite for the site when checkFirst is set; the check answers state through onIsSSOSite.
    void ssoSite(const std::string& site, int state, bool checkFirst = false);
    // Checks go out unanswered while held; a test answers them itself (fw::MeetingEvents::isSSOSite), as late as
    // a slow service would.
    void holdSSOChecks(bool hold);
    // Which listed account is the default one: the first (as the service makes a set account), the account of a
    // given site, or none (an empty site). A set or a ticket that succeeds makes its account the first and the
    // default again.
    void defaultAccountFirst();
    void defaultAccountSite(const std::string& site);
    // Runs when a deletion arrives, before the service acts on it (a test sees what the plug-in did first).
    void onDelete(std::function<void(const std::string& site)> hook);
    // How a secret is recorded in the call log: its length only; nothing of its text or of a digest of it.
    static std::string secretText(const std::string& secret);
    // Whether the last secret the operation ("setMeetingAccount", "setSSOTicket") received was that text; the
    // secrets are kept inside the process for this comparison only, and wiped when replaced or gone.
    bool lastSecretIs(const std::string& operation, const std::string& expected) const;

    CallbackRegistry<RQFSolvane::MeetingAccountCallback>& accountCallbacks() { return m_callbacks; }

private:
    std::shared_ptr<RQFSolvane::MeetingAccount> accountAt(int index);
    void keepSecret(const std::string& operation, const std::string& secret);
    World& m_world;
    CallbackRegistry<RQFSolvane::MeetingAccountCallback> m_callbacks;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_secrets;
    std::string m_lastErrorText;
    struct SSOSite {
        int state = 0;
        bool known = true;
    };
    std::map<std::string, SSOSite> m_ssoSites;
    bool m_holdSSOChecks = false;
    bool m_defaultFirst = true;
    std::string m_defaultSite;  // when not the first
    std::function<void(const std::string&)> m_onDelete;
    // Accounts handed out stay alive with the service.
    std::vector<std::shared_ptr<RQFSolvane::MeetingAccount>> m_handedOut;
};

enum class FeatureSetOutcome { Started, Failed, Pending };

// Feature sets of the system service: a start is answered later through the listener, as the framework does.
class RQF_API FeatureSetStandIn : public RQFSolvane::FeatureSetManager {
public:
    explicit FeatureSetStandIn(World& world);

    void startFeatureSets(std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener,
                          std::shared_ptr<std::vector<unsigned int>> ids) override;
    void stopFeatureSets(std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener,
                         std::shared_ptr<std::vector<unsigned int>> ids) override;
    void removeFeatureSetLifecycleCallback(std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener) override;

    // Listeners the framework holds: each is let go once its outcome has been reported, or when it is removed.
    size_t heldListeners() const { return m_listeners->size(); }

    // How the next starts end (Started unless set); Pending leaves them unanswered until reportStarted/Failed,
    // and the next stops until reportStopped.
    void outcome(FeatureSetOutcome outcome);
    void reportStarted();
    void reportFailed();
    void reportStopped();

private:
    using Listener = RQFSolvane::FeatureSetLifecycleCallback;
    using IdList = std::shared_ptr<std::vector<unsigned int>>;
    using Pending = std::vector<std::pair<const Listener*, IdList>>;
    void report(const Listener* listener, std::function<void(Listener&)> fn);
    void reportAll(Pending& pending, const std::function<void(Listener&, const IdList&)>& fn);

    World& m_world;
    std::mutex m_mutex;
    FeatureSetOutcome m_outcome = FeatureSetOutcome::Started;
    std::shared_ptr<CallbackRegistry<Listener>> m_listeners;
    // Starts not answered yet, by listener.
    Pending m_pending;
    Pending m_pendingStops;
};

// A change notifier whose subscriptions a test can fire and expire.
class RQF_API ChangeNotifierStandIn : public RQFSolvane::ChangeNotifier {
public:
    explicit ChangeNotifierStandIn(Dispatcher& dispatcher);
    std::weak_ptr<RQFSolvane::Subscription> subscribe(std::function<void()> handler) override;
    void fire();
    void expire();
    size_t connectedCount() const;

private:
    class SubscriptionImpl;
    std::shared_ptr<CallbackRegistry<SubscriptionImpl>> m_subscriptions;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SubscriptionImpl>> m_owned;
};

// One contact of the store.
class RQF_API ContactStandIn : public RQFSolvane::Contact, public std::enable_shared_from_this<ContactStandIn> {
public:
    ContactStandIn(World& world, const ContactInfo& info);

    std::string getId() override;
    std::string getDisplayName() override;
    std::string getSubTitle() override;
    std::string getUri() override;
    std::string getImAddress() override;
    std::shared_ptr<RQFSolvane::Presence> getPresence() override;
    void addContactPhotoCallback(std::shared_ptr<RQFSolvane::ContactPhotoCallback> callback) override;
    void removeContactPhotoCallback(std::shared_ptr<RQFSolvane::ContactPhotoCallback> callback) override;
    void requestPhoto(std::string identifier) override;
    void refresh() override;

    ContactInfo info() const;
    void setPresence(bool hasPresence, int state);
    void setPhoto(const std::string& identifier, std::vector<unsigned char> image);
    void fireChange();
    void expireSubscriptions();
    size_t subscriptionCount() const;

private:
    class PresenceImpl;
    World& m_world;
    mutable std::mutex m_mutex;
    ContactInfo m_info;
    std::shared_ptr<PresenceImpl> m_presence;
    std::shared_ptr<ChangeNotifierStandIn> m_notifier;
    std::shared_ptr<RQFSolvane::ContactPhoto> m_photo;
    CallbackRegistry<RQFSolvane::ContactPhotoCallback> m_photoCallbacks;
};

}  // namespace fw
