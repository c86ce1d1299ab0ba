// The meeting service, its desktop-share and meeting-account sub-services, and the feature sets.
#include "fw/StandIns.h"


namespace fw {

namespace {

// A snapshot of one account's data. Later changes to the world's account list do not show in
// objects already handed out.
class MeetingAccountImpl : public RQFSolvane::MeetingAccount {
public:
    explicit MeetingAccountImpl(const MeetingAccountInfo& info) : m_info(info) {}
    std::string getSiteURL() override { return m_info.siteUrl; }
    std::string getUserName() override { return m_info.userName; }
    // Builds a new secure string on each call, so callers share no password object with each other
    // or with the account.
    std::shared_ptr<rqf::SecureString> getPassword() override {
        return std::make_shared<rqf::SecureString>(m_info.password);
    }
    bool isDeletable() override { return m_info.deletable; }
    bool hasCredentials() override { return m_info.hasCredentials; }
    int getSSOState() override { return m_info.ssoState; }
    int getServerType() override { return m_info.serverType; }

private:
    MeetingAccountInfo m_info;
};

}  // namespace

// ---- meeting service ----

MeetingServiceStandIn::MeetingServiceStandIn(World& world) : m_world(world), m_tqrCallbacks(world.dispatcher()) {}

bool MeetingServiceStandIn::isTQREnabled() {
    m_world.calls().record("MeetingService", "isTQREnabled");
    return m_world.answers().getBool("MeetingService", "isTQREnabled", true);
}

bool MeetingServiceStandIn::isMeetingServiceEnabled() {
    m_world.calls().record("MeetingService", "isMeetingServiceEnabled");
    return m_world.answers().getBool("MeetingService", "isMeetingServiceEnabled", true);
}

// The scripted answer decides whether there is a service at all: false makes this return null, so
// a test can play a framework that lacks the sub-service. The desktop-share and account getters
// work the same way. Otherwise the same object owned by the world is returned each time.
std::shared_ptr<RQFSolvane::MeetingSessionService> MeetingServiceStandIn::getMeetingSessionService() {
    m_world.calls().record("MeetingService", "getMeetingSessionService");
    if (!m_world.answers().getBool("MeetingService", "getMeetingSessionService", true))
        return nullptr;
    return m_world.m_meetingSession;
}

std::shared_ptr<RQFSolvane::DesktopShareService> MeetingServiceStandIn::getDesktopShareService() {
    m_world.calls().record("MeetingService", "getDesktopShareService");
    if (!m_world.answers().getBool("MeetingService", "getDesktopShareService", true))
        return nullptr;
    return m_world.m_desktopShare;
}

std::shared_ptr<RQFSolvane::MeetingAccountService> MeetingServiceStandIn::getMeetingAccountService() {
    m_world.calls().record("MeetingService", "getMeetingAccountService");
    if (!m_world.answers().getBool("MeetingService", "getMeetingAccountService", true))
        return nullptr;
    return m_world.m_meetingAccountService;
}

void MeetingServiceStandIn::addTQRMeetingCallback(std::shared_ptr<RQFSolvane::TQRMeetingCallback> callback) {
    m_world.calls().record("MeetingService", "addTQRMeetingCallback");
    m_tqrCallbacks.add(std::move(callback));
}

void MeetingServiceStandIn::removeTQRMeetingCallback(std::shared_ptr<RQFSolvane::TQRMeetingCallback> callback) {
    m_world.calls().record("MeetingService", "removeTQRMeetingCallback");
    m_tqrCallbacks.remove(callback);
}

// Starting and stopping are only recorded. No other method here depends on them, so the service
// answers the same before start and after stop.
void MeetingServiceStandIn::start() { m_world.calls().record("MeetingService", "start"); }

void MeetingServiceStandIn::stop() { m_world.calls().record("MeetingService", "stop"); }

void MeetingServiceStandIn::setCalendarIntegrationType(int type) {
    m_world.calls().record("MeetingService", "setCalendarIntegrationType", {std::to_string(type)});
}

// ---- desktop share ----

DesktopShareStandIn::DesktopShareStandIn(World& world) : m_world(world), m_callbacks(world.dispatcher()) {}

void DesktopShareStandIn::addDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) {
    m_world.calls().record("DesktopShareService", "addDSCallback");
    m_callbacks.add(std::move(callback));
}

void DesktopShareStandIn::removeDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) {
    m_world.calls().record("DesktopShareService", "removeDSCallback");
    m_callbacks.remove(callback);
}

// Decides in three steps: an empty participant is never shareable, a setting made by shareableWith
// comes next, and the scripted answer covers everyone else. With shareableWith("a", false), "a"
// gets false while "b" still gets the scripted answer.
bool DesktopShareStandIn::isDesktopShareEnabled(std::string participant) {
    m_world.calls().record("DesktopShareService", "isDesktopShareEnabled", {participant});
    if (participant.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_shareable.find(participant);
        if (it != m_shareable.end())
            return it->second;
    }
    return m_world.answers().getBool("DesktopShareService", "isDesktopShareEnabled", true);
}

// The setting stays in force for that participant until another call replaces it.
void DesktopShareStandIn::shareableWith(const std::string& participant, bool shareable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shareable[participant] = shareable;
}

// Returns the scripted answer and raises no event. A test that wants onDSStarted or an error to
// follow has to send it through DesktopShareEvents.
bool DesktopShareStandIn::startDesktopShare(std::string participant) {
    m_world.calls().record("DesktopShareService", "startDesktopShare", {participant});
    return m_world.answers().getBool("DesktopShareService", "startDesktopShare", true);
}

bool DesktopShareStandIn::acceptDSInvitation(std::string invitationKey) {
    m_world.calls().record("DesktopShareService", "acceptDSInvitation", {invitationKey});
    return m_world.answers().getBool("DesktopShareService", "acceptDSInvitation", true);
}

bool DesktopShareStandIn::stopDesktopShare() {
    m_world.calls().record("DesktopShareService", "stopDesktopShare");
    return m_world.answers().getBool("DesktopShareService", "stopDesktopShare", true);
}

// Has no result to script, so the record is the only trace of the call; cancelDesktopShare is the
// same.
void DesktopShareStandIn::reInviteToDesktopShare() {
    m_world.calls().record("DesktopShareService", "reInviteToDesktopShare");
}

void DesktopShareStandIn::cancelDesktopShare() { m_world.calls().record("DesktopShareService", "cancelDesktopShare"); }

bool DesktopShareStandIn::declineDSInvitation(std::string invitationKey) {
    m_world.calls().record("DesktopShareService", "declineDSInvitation", {invitationKey});
    return m_world.answers().getBool("DesktopShareService", "declineDSInvitation", true);
}

// ---- meeting accounts ----

MeetingAccountServiceStandIn::MeetingAccountServiceStandIn(World& world)
    : m_world(world), m_callbacks(world.dispatcher()) {}

void MeetingAccountServiceStandIn::addMeetingAccountCallback(std::shared_ptr<RQFSolvane::MeetingAccountCallback> callback) {
    m_world.calls().record("MeetingAccountService", "addMeetingAccountCallback");
    m_callbacks.add(std::move(callback));
}

void MeetingAccountServiceStandIn::removeMeetingAccountCallback(
    std::shared_ptr<RQFSolvane::MeetingAccountCallback> callback) {
    m_world.calls().record("MeetingAccountService", "removeMeetingAccountCallback");
    m_callbacks.remove(callback);
}

bool MeetingAccountServiceStandIn::isAvailable() {
    m_world.calls().record("MeetingAccountService", "isAvailable");
    return m_world.answers().getBool("MeetingAccountService", "isAvailable", true);
}

// Reports the world's flag, which setting an account turns on and deleting the last one turns off.
// isAccountReady reads the same flag, so the two cannot be made to differ through it.
bool MeetingAccountServiceStandIn::isAccountUsable() {
    m_world.calls().record("MeetingAccountService", "isAccountUsable");
    return m_world.meetingAccountUsable();
}

bool MeetingAccountServiceStandIn::isAccountReady() {
    m_world.calls().record("MeetingAccountService", "isAccountReady");
    return m_world.meetingAccountUsable();
}

int MeetingAccountServiceStandIn::getMeetingAccountCount() {
    m_world.calls().record("MeetingAccountService", "getMeetingAccountCount");
    return static_cast<int>(m_world.meetingAccounts().size());
}

// Shared by the public getters, which record the call themselves, so internal uses leave no extra
// record. An index outside the list, including any index into an empty list, gives null. Each call
// builds a new object, so compare accounts by site and not by pointer.
std::shared_ptr<RQFSolvane::MeetingAccount> MeetingAccountServiceStandIn::accountAt(int index) {
    auto accounts = m_world.meetingAccounts();
    if (index < 0 || index >= static_cast<int>(accounts.size()))
        return nullptr;
    auto account = std::make_shared<MeetingAccountImpl>(accounts[index]);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handedOut.push_back(account);
    return account;
}

std::shared_ptr<RQFSolvane::MeetingAccount> MeetingAccountServiceStandIn::getMeetingAccount(int index) {
    m_world.calls().record("MeetingAccountService", "getMeetingAccount", {std::to_string(index)});
    return accountAt(index);
}

std::shared_ptr<RQFSolvane::MeetingAccount> MeetingAccountServiceStandIn::getDefaultMeetingAccount() {
    m_world.calls().record("MeetingAccountService", "getDefaultMeetingAccount");
    bool first = true;
    std::string site;
    {
        // The choice is copied out and the lock released because accountAt takes the same mutex,
        // which is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        first = m_defaultFirst;
        site = m_defaultSite;
    }
    if (first)
        return accountAt(0);
    // An empty site means that there is no default account, even when accounts are listed.
    if (site.empty())
        return nullptr;
    const auto accounts = m_world.meetingAccounts();
    for (size_t i = 0; i < accounts.size(); ++i)
        if (accounts[i].siteUrl == site)
            return accountAt(static_cast<int>(i));
    // The chosen site is not in the list, for example because the account has been deleted.
    return nullptr;
}

// Makes the default follow position: whichever account is at the head of the list when asked.
void MeetingAccountServiceStandIn::defaultAccountFirst() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultFirst = true;
    m_defaultSite.clear();
}

// Ties the default to a site wherever it stands in the list. An empty site means no default.
void MeetingAccountServiceStandIn::defaultAccountSite(const std::string& site) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultFirst = false;
    m_defaultSite = site;
}

namespace {
// The set account first, as the service makes it the default one; an account of that site already listed is
// replaced, not doubled.
void PutFirst(std::vector<MeetingAccountInfo>& accounts, const MeetingAccountInfo& info) {
    // Erasing before inserting keeps one account per site: setting B in [A, B] gives [B, A]. The
    // info must not refer to an element of the same vector, since erasing would move or destroy
    // it.
    std::erase_if(accounts, [&](const MeetingAccountInfo& a) { return a.siteUrl == info.siteUrl; });
    accounts.insert(accounts.begin(), info);
}
}  // namespace

// Records the attempt, and on success stores the account at the head of the list, marks accounts
// usable and makes it the default. The callbacks hear the outcome either way, with a null account
// on failure. A missing password is treated as an empty one.
void MeetingAccountServiceStandIn::setMeetingAccount(std::string site, std::string user,
                                                     std::shared_ptr<rqf::SecureString> password) {
    std::string plainPassword;
    if (password) {
        rqf::PlainTextBuffer plain;
        password->GetPlainText(plain);
        plainPassword = plain.CStr();
    }
    // Must come before plainPassword is cleared below, as lastSecretIs compares against this copy.
    keepSecret("setMeetingAccount", plainPassword);
    // Only the length of the password goes into the call record.
    m_world.calls().record("MeetingAccountService", "setMeetingAccount", {site, user, secretText(plainPassword)});
    const bool success = m_world.answers().getBool("MeetingAccountService", "setMeetingAccount", true);
    std::shared_ptr<RQFSolvane::MeetingAccount> account;
    if (success) {
        MeetingAccountInfo info;
        // Starts from the account already listed for this site, so fields not given here, such as
        // server type, deletable flag and sign-on state, survive a password change. A new site
        // starts from the defaults.
        for (const MeetingAccountInfo& listed : m_world.meetingAccounts())
            if (listed.siteUrl == site)
                info = listed;
        info.siteUrl = site;
        info.userName = user;
        info.password = plainPassword;
        // An account in single-sign-on state 1 does not count as having stored credentials, even
        // if a password was passed.
        info.hasCredentials = info.ssoState != 1;
        auto accounts = m_world.meetingAccounts();
        PutFirst(accounts, info);
        m_world.meetingAccounts(accounts);
        m_world.meetingAccountUsable(true);
        defaultAccountFirst();
        // Index 0 is the account just stored, because PutFirst placed it there.
        account = accountAt(0);
        SecureClearString(info.password);
    }
    // Done on success and failure alike, and before delivery; the function handed to the callbacks
    // captures no password.
    SecureClearString(plainPassword);
    m_callbacks.deliver([success, site, account](RQFSolvane::MeetingAccountCallback& callback) {
        callback.onSetMeetingAccount(success, site, account);
    });
}

// Removes the account of that site and reports the deletion. The callbacks are told even when no
// such account was listed.
void MeetingAccountServiceStandIn::deleteMeetingAccount(std::string site) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The hook is copied so that it runs without the mutex and may itself call into this
        // service. It runs before the call is recorded and before the list changes, so it still
        // sees the account.
        hook = m_onDelete;
    }
    if (hook)
        hook(site);
    m_world.calls().record("MeetingAccountService", "deleteMeetingAccount", {site});
    auto accounts = m_world.meetingAccounts();
    std::erase_if(accounts, [&](const MeetingAccountInfo& a) { return a.siteUrl == site; });
    m_world.meetingAccounts(accounts);
    // Usability is dropped only with the last account. While others remain, the flag keeps its
    // value.
    if (accounts.empty())
        m_world.meetingAccountUsable(false);
    m_callbacks.deliver([site](RQFSolvane::MeetingAccountCallback& callback) { callback.onDelMeetingAccount(site); });
}

// A ticket verifies the site as a single-sign-on account; a failed or cancelled sign-on (no ticket) does not.
void MeetingAccountServiceStandIn::setSSOTicket(std::string site, std::string user, std::string ticket,
                                                unsigned long ttl) {
    // The ticket is kept and recorded by length, as a password is. The lifetime in ttl is only
    // recorded; nothing here makes a ticket expire.
    keepSecret("setSSOTicket", ticket);
    m_world.calls().record("MeetingAccountService", "setSSOTicket",
                           {site, user, secretText(ticket), std::to_string(ttl)});
    const bool success =
        !ticket.empty() && m_world.answers().getBool("MeetingAccountService", "setSSOTicket", true);
    SecureClearString(ticket);
    std::shared_ptr<RQFSolvane::MeetingAccount> account;
    if (success) {
        // Built from scratch, unlike in setMeetingAccount: an account already listed for this site
        // loses its password and other earlier fields when PutFirst replaces it.
        MeetingAccountInfo info;
        info.siteUrl = site;
        info.userName = user;
        info.hasCredentials = false;
        info.ssoState = 1;
        auto accounts = m_world.meetingAccounts();
        PutFirst(accounts, info);
        m_world.meetingAccounts(accounts);
        m_world.meetingAccountUsable(true);
        defaultAccountFirst();
        account = accountAt(0);
    }
    // Uses the same callback as setMeetingAccount, so listeners cannot tell from the event alone
    // which of the two calls caused it.
    m_callbacks.deliver([success, site, account](RQFSolvane::MeetingAccountCallback& callback) {
        callback.onSetMeetingAccount(success, site, account);
    });
}

// Looks first at the listed accounts, then at the sites set up by ssoSite, and last at the
// scripted answer. A listed account gives 1 or 0; a set-up site gives its state, or 2 as long as
// no check has made it known.
int MeetingAccountServiceStandIn::isSSOSite(std::string site) {
    m_world.calls().record("MeetingAccountService", "isSSOSite", {site});
    for (const MeetingAccountInfo& listed : m_world.meetingAccounts())
        if (listed.siteUrl == site)
            return listed.ssoState == 1 ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_ssoSites.find(site);
        if (it != m_ssoSites.end())
            return it->second.known ? it->second.state : 2;
    }
    return static_cast<int>(m_world.answers().getInt("MeetingAccountService", "isSSOSite", 0));
}

// Returns nothing; the result arrives through onIsSSOSite. A set-up site also becomes known, so
// later isSSOSite calls return its state in place of 2. Other sites are reported with the answer
// scripted for isSSOSite.
void MeetingAccountServiceStandIn::checkSSOSite(std::string site) {
    m_world.calls().record("MeetingAccountService", "checkSSOSite", {site});
    int state = static_cast<int>(m_world.answers().getInt("MeetingAccountService", "isSSOSite", 0));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A held check is dropped, not queued: no callback comes, the site stays unknown, and
        // ending the hold does not bring the result later. The call has still been recorded.
        if (m_holdSSOChecks)
            return;
        auto it = m_ssoSites.find(site);
        if (it != m_ssoSites.end()) {
            it->second.known = true;
            state = it->second.state;
        }
    }
    m_callbacks.deliver([site, state](RQFSolvane::MeetingAccountCallback& callback) { callback.onIsSSOSite(site, state); });
}

void MeetingAccountServiceStandIn::ssoSite(const std::string& site, int state, bool checkFirst) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With checkFirst the site starts unknown. After ssoSite("s", 1, true), and with no account
    // listed for "s", isSSOSite returns 2 until checkSSOSite has run, then 1.
    m_ssoSites[site] = SSOSite{state, !checkFirst};
}

void MeetingAccountServiceStandIn::holdSSOChecks(bool hold) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdSSOChecks = hold;
}

// Replaces any earlier hook; an empty function removes it.
void MeetingAccountServiceStandIn::onDelete(std::function<void(const std::string& site)> hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onDelete = std::move(hook);
}

// Shows only the size, so an eight-byte secret appears as "<secure 8 bytes>". Tests check the
// content through lastSecretIs.
std::string MeetingAccountServiceStandIn::secretText(const std::string& secret) {
    return "<secure " + std::to_string(secret.size()) + " bytes>";
}

// Wipes the kept secrets before the map frees their memory.
MeetingAccountServiceStandIn::~MeetingAccountServiceStandIn() {
    for (auto& [operation, secret] : m_secrets)
        SecureClearString(secret);
}

// Keeps only the latest secret for each operation, so a second setMeetingAccount call replaces
// what the first one left.
void MeetingAccountServiceStandIn::keepSecret(const std::string& operation, const std::string& secret) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string& kept = m_secrets[operation];
    SecureClearString(kept);  // wiped before the new value can free its block
    kept.reserve(secret.size());
    kept.assign(secret);
}

// Answers yes or no without giving the secret out. An operation that has not run yet gives false,
// even when the expected text is empty.
bool MeetingAccountServiceStandIn::lastSecretIs(const std::string& operation, const std::string& expected) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_secrets.find(operation);
    return it != m_secrets.end() && it->second == expected;
}

int MeetingAccountServiceStandIn::getLastErrorCode() {
    m_world.calls().record("MeetingAccountService", "getLastErrorCode");
    return static_cast<int>(m_world.answers().getInt("MeetingAccountService", "getLastErrorCode", 0));
}

std::string MeetingAccountServiceStandIn::getLastErrorText() {
    m_world.calls().record("MeetingAccountService", "getLastErrorText");
    // Guards the text set by lastErrorText. Unlike the error code, the text does not come from the
    // scripted answers, so a test sets the two separately.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastErrorText;
}

void MeetingAccountServiceStandIn::lastErrorText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastErrorText = text;
}

// ---- feature sets ----

FeatureSetStandIn::FeatureSetStandIn(World& world) : m_world(world), m_listeners(std::make_shared<CallbackRegistry<Listener>>(world.dispatcher())) {}

namespace {
// Joins the ids for the call record: 3 and 5 give "3,5". A null list and an empty list both give
// an empty text.
std::string Ids(const std::shared_ptr<std::vector<unsigned int>>& ids) {
    std::string text;
    if (ids)
        for (size_t i = 0; i < ids->size(); ++i)
            text += (i ? "," : "") + std::to_string((*ids)[i]);
    return text;
}
}  // namespace

// Registers the listener and its ids as pending, then acts on the configured outcome. With Pending
// the start waits for reportStarted or reportFailed. Otherwise it is reported now, together with
// any starts still waiting from before. A null listener adds nothing of its own but still sets off
// those reports.
void FeatureSetStandIn::startFeatureSets(std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener,
                                         std::shared_ptr<std::vector<unsigned int>> ids) {
    m_world.calls().record("FeatureSetManager", "startFeatureSets", {Ids(ids)});
    FeatureSetOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (listener) {
            m_listeners->add(listener);
            // The raw pointer serves as an identity for matching the listener later; it does not
            // keep the listener alive.
            m_pending.emplace_back(listener.get(), ids);
        }
        // Read under the lock but acted on after its release, because the report methods take the
        // same mutex.
        outcome = m_outcome;
    }
    if (outcome == FeatureSetOutcome::Pending)
        return;
    if (outcome == FeatureSetOutcome::Started)
        reportStarted();
    else
        reportFailed();
}

// A stop has no failure report: the listener is told it stopped at once for both Started and
// Failed, and only Pending holds the report back until reportStopped. Without a listener the call
// is just recorded.
void FeatureSetStandIn::stopFeatureSets(std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener,
                                        std::shared_ptr<std::vector<unsigned int>> ids) {
    m_world.calls().record("FeatureSetManager", "stopFeatureSets", {Ids(ids)});
    if (!listener)
        return;
    m_listeners->add(listener);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_outcome == FeatureSetOutcome::Pending) {
            m_pendingStops.emplace_back(listener.get(), ids);
            return;
        }
    }
    report(listener.get(), [ids](Listener& l) { l.OnFeatureSetsStopped(ids); });
}

void FeatureSetStandIn::removeFeatureSetLifecycleCallback(
    std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> listener) {
    m_world.calls().record("FeatureSetManager", "removeFeatureSetLifecycleCallback");
    if (!listener)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Forgets outcomes still to come for this listener, so a later report does not look for
        // it. The registry is changed afterwards, outside the lock.
        std::erase_if(m_pending, [&](const auto& start) { return start.first == listener.get(); });
        std::erase_if(m_pendingStops, [&](const auto& stop) { return stop.first == listener.get(); });
    }
    m_listeners->remove(listener);
}

// Sets how later calls turn out. Changing it reports nothing by itself, so starts already pending
// keep waiting.
void FeatureSetStandIn::outcome(FeatureSetOutcome outcome) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcome = outcome;
}

// The report reaches the listener only while it is held, and lets it go afterwards.
void FeatureSetStandIn::report(const Listener* listener, std::function<void(Listener&)> fn) {
    // Delivery may run later, so the function holds the registry weakly: it neither keeps it alive
    // nor touches it once it is gone. The report is made before the listener is removed, and the
    // filter limits it to the one listener it was meant for.
    std::weak_ptr<CallbackRegistry<Listener>> registry = m_listeners;
    m_listeners->deliverIf([listener](Listener& l) { return &l == listener; },
                           [registry, listener, fn = std::move(fn)](Listener& l) {
                               fn(l);
                               if (auto held = registry.lock())
                                   held->remove(listener);
                           });
}

// Every outcome still to come of one kind, each reported through fn.
void FeatureSetStandIn::reportAll(Pending& pending, const std::function<void(Listener&, const IdList&)>& fn) {
    Pending due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping the list out under the lock means that no entry is reported twice, and that a
        // start made while reports go out waits in a fresh list. The reports are then sent without
        // the mutex.
        due.swap(pending);
    }
    for (auto& [listener, ids] : due)
        report(listener, [fn, ids = ids](Listener& l) { fn(l, ids); });
}

// Completes the pending starts, each listener getting the ids it passed. With none pending it does
// nothing.
void FeatureSetStandIn::reportStarted() {
    reportAll(m_pending, [](Listener& l, const IdList& ids) { l.OnFeatureSetsStarted(ids); });
}

void FeatureSetStandIn::reportFailed() {
    reportAll(m_pending, [](Listener& l, const IdList& ids) {
        // The failure carries an empty event list instead of a null one, so a listener can loop
        // over it without a check.
        l.OnFeatureSetsStartFailed(ids, std::make_shared<std::vector<std::shared_ptr<RQFSolvane::ServiceEvent>>>());
    });
}

// Works on the separate list of stops, so pending starts are unaffected.
void FeatureSetStandIn::reportStopped() {
    reportAll(m_pendingStops, [](Listener& l, const IdList& ids) { l.OnFeatureSetsStopped(ids); });
}

}  // namespace fw
