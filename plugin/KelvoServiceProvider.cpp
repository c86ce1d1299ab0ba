/*
 * Gives the plug-in a single access point to the host's services, settings, contacts and calls.
 * SetServiceFactory has to come first; the service getters then fetch on first use and keep the
 * raw pointer until the factory changes. Fetching the config service also reads the feature flags,
 * so code that depends on a flag calls getConfigService beforehand, directly or through
 * getUserSetting. User settings are stored under a key with the user name appended, and reading
 * falls back to the plain key.
 */
#include "KelvoServiceProvider.h"

#include "BindingLog.h"
#include "SecureString.h"
#include "SolvaneServices.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"

// These strings are the keys and values as they stand in the configuration. Changing one would
// leave settings that are already stored unread.
const std::u16string DSReminderKey = u"DSReminderKey";
const std::u16string DSReminderEnable = u"DSReminderEnable";
const std::u16string DSReminderDisable = u"DSReminderDisable";
const std::u16string DMeetingActReminderKey = u"DMeetingActReminderKey";
const std::u16string MeetingActReminderEnable = u"MeetingActReminderEnable";
const std::u16string MeetingActReminderDisable = u"MeetingActReminderDisable";
const std::u16string pChatShare = u"pChatShare";
const std::u16string pChatMeeting = u"pChatMeeting";

#define PROVIDER_LOG(level, text) BindingLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, (text))

namespace {

// C integer rules; text without digits reads as 0.
int ReadInteger(const std::u16string& text) {
    int value = 0;
    WcsToInt(text.c_str(), value);
    return value;
}

// False for a missing entry as well as for a different value, so a flag tested with it keeps its
// default in both cases. Case is ignored: "bridgeonly" matches "BridgeOnly".
bool IsValue(const std::shared_ptr<RQFSolvane::ConfigValue>& value, const char16_t* expected) {
    return value && kelvoutils::caseInsensitiveStringEquals(value->getValue(), expected);
}

}  // namespace

CKelvoServiceProvider* CKelvoServiceProvider::getInstance() {
    static CKelvoServiceProvider instance;
    return &instance;
}

CKelvoServiceProvider::CKelvoServiceProvider() { ResetToDefaults(); }

// Sets the flags to what applies when the configuration has no entry for them. It also forgets the
// factory and the services, so SetServiceFactory is needed again afterwards.
void CKelvoServiceProvider::ResetToDefaults() {
    m_bJoinInMeravo = true;
    m_bJoinByBridge = true;
    m_bMeetingsEnabled = true;
    m_bCalendarIntegration = true;
    m_bDisableAllMeetingReminder = false;
    m_bEnableReminderForNoneMeravoMeeting = false;
    m_bDisableNonAcceptMeetingReminder = false;
    m_bDisableStartOnlineForOfflineMeeting = true;
    m_pServiceFactory = nullptr;
    m_pConfigService = nullptr;
    m_pContactService = nullptr;
    m_pTelephonyService = nullptr;
    m_pMeetingService = nullptr;
}

void CKelvoServiceProvider::SetServiceFactory(RQFSolvane::ServiceFactory* factory) {
    // The kept pointers came from the old factory and must not outlive the change. Setting the
    // same factory again keeps them.
    if (factory != m_pServiceFactory) {
        m_pConfigService = nullptr;
        m_pContactService = nullptr;
        m_pTelephonyService = nullptr;
        m_pMeetingService = nullptr;
    }
    m_pServiceFactory = factory;
}

RQFSolvane::ConfigService* CKelvoServiceProvider::getConfigService() {
    if (!m_pConfigService && m_pServiceFactory) {
        // The pointer is stored before ReadFlags runs, because ReadFlags reads through the member.
        // The flags are a snapshot from this moment; later changes to the configuration do not
        // reach them until the service is fetched anew.
        m_pConfigService = getService<RQFSolvane::ConfigService>(m_pServiceFactory).get();
        if (m_pConfigService)
            ReadFlags();
    }
    return m_pConfigService;
}

void CKelvoServiceProvider::ReadFlags() {
    RQFSolvane::ConfigService* config = m_pConfigService;

    // Both ways of joining start out allowed, so a restriction read from an earlier configuration
    // does not linger.
    m_bJoinInMeravo = true;
    m_bJoinByBridge = true;
    auto media = config->getConfig(u"ConfMediaType");
    // Each value switches off the other way of joining: BridgeOnly clears m_bJoinInMeravo,
    // MeravoOnly clears m_bJoinByBridge. A missing entry or another value leaves both on.
    if (IsValue(media, u"BridgeOnly")) {
        PROVIDER_LOG(3, "CKelvoServiceProvider::getConfigService: join in meravo, BridgeOnly is found.");
        m_bJoinInMeravo = false;
    }
    if (IsValue(media, u"MeravoOnly")) {
        PROVIDER_LOG(3, "CKelvoServiceProvider::getConfigService: join in meravo, MeravoOnly is found.");
        m_bJoinByBridge = false;
    }

    auto enabled = config->getConfig(u"Meetings_Enabled");
    // An entry that is present must say TRUE to keep meetings on; "1" or an empty value turns them
    // off. Only a missing entry keeps the default.
    if (enabled && !kelvoutils::caseInsensitiveStringEquals(enabled->getValue(), u"TRUE"))
        m_bMeetingsEnabled = false;

    auto calendar = config->getConfig(u"CalendarIntegrationType");
    if (calendar) {
        const std::u16string text = calendar->getValue();
        // "0" turns the integration off, and so does text without digits, which also reads as 0.
        // An empty value is treated like a missing one and changes nothing.
        if (!text.empty() && ReadInteger(text) == 0)
            m_bCalendarIntegration = false;
    }

    if (IsValue(config->getConfig(u"DisableAllMeetingReminder"), u"TRUE"))
        m_bDisableAllMeetingReminder = true;
    if (IsValue(config->getConfig(u"EnableReminderForNoneMeravoMeeting"), u"TRUE"))
        m_bEnableReminderForNoneMeravoMeeting = true;
    if (IsValue(config->getConfig(u"DisableNonAcceptMeetingReminder"), u"TRUE"))
        m_bDisableNonAcceptMeetingReminder = true;
    // This flag is on by default, so it looks for FALSE, where the three above look for TRUE.
    if (IsValue(config->getConfig(u"DisableStartOnlineForOfflineMeeting"), u"FALSE")) {
        PROVIDER_LOG(3, "CKelvoServiceProvider::getConfigService: DisableStartOnlineForOfflineMeeting=false.");
        m_bDisableStartOnlineForOfflineMeeting = false;
    }
}

std::u16string CKelvoServiceProvider::getUserSetting(const std::u16string& key) {
    getConfigService();
    std::u16string result;
    // For user "user1" the key "DSReminderKey" becomes "DSReminderKeyuser1". Without a user name
    // it equals the plain key, and the fallback below reads the same entry.
    const std::u16string userKey = key + WStringFromAnsiString(getKelvoUserName());
    if (!m_pConfigService)
        return result;
    auto value = m_pConfigService->getConfig(userKey);
    if (value)
        result = value->getValue();
    // An empty per-user value counts as not set, so the plain key decides then too.
    if (!value || result.empty()) {
        auto plain = m_pConfigService->getConfig(key);
        if (plain)
            result = plain->getValue();
    }
    return result;
}

void CKelvoServiceProvider::setUserSetting(const std::u16string& key, const std::u16string& value) {
    getConfigService();
    if (!m_pConfigService)
        return;
    const std::string user = getKelvoUserName();
    // Without a user the per-user key would be the plain key, which every user falls back to.
    if (user.empty()) {
        PROVIDER_LOG(1, u"CKelvoServiceProvider::setUserSetting, no user name, " + key + u" not written");
        return;
    }
    // Only the per-user key is written; the plain key stays as the shared default.
    m_pConfigService->setConfig(key + WStringFromAnsiString(user), value);
}

bool CKelvoServiceProvider::getMeetingReminderFlag() {
    const std::u16string value = getUserSetting(DMeetingActReminderKey);
    PROVIDER_LOG(3, u"CKelvoServiceProvider::getMeetingReminderFlag value=" + value);
    // The user's own choice goes before the general switch, which counts only when nothing is
    // stored. The flag is up to date here because getUserSetting has already called
    // getConfigService. Any stored text other than MeetingActReminderDisable means on.
    if (value.empty())
        return !m_bDisableAllMeetingReminder;
    return WStrCompareNoCase(value, MeetingActReminderDisable.c_str()) != 0;
}

bool CKelvoServiceProvider::getDSReminderFlag() {
    const std::u16string value = getUserSetting(DSReminderKey);
    // With nothing stored the empty text differs from DSReminderDisable, so the reminder is on by
    // default.
    return WStrCompareNoCase(value, DSReminderDisable.c_str()) != 0;
}

bool CKelvoServiceProvider::isMeetingFeatureOff() {
    // Called for its side effect: it loads the two flags used in the last line.
    getConfigService();
    if (!getMeetingService())
        return true;
    // One of the two is enough to keep the feature on. Meetings_Enabled "FALSE" with
    // CalendarIntegrationType "1" gives false; with "0" it gives true.
    return !m_bMeetingsEnabled && !m_bCalendarIntegration;
}

// Reads the configuration on each call instead of using the flag. The result is -1 when the
// service, the entry or its text is missing, which keeps "not set" apart from a stored 0.
int CKelvoServiceProvider::getCalendarIntegrationType() {
    if (!getConfigService())
        return -1;
    auto value = m_pConfigService->getConfig(u"CalendarIntegrationType");
    if (!value)
        return -1;
    const std::u16string text = value->getValue();
    if (text.empty())
        return -1;
    return ReadInteger(text);
}

void CKelvoServiceProvider::setCalendarIntegrationType(int type) {
    std::u16string text;
    // Stored as decimal text, the form getCalendarIntegrationType reads back. Without a config
    // service the value is dropped.
    FormatString(text, u"%d", type);
    if (getConfigService())
        m_pConfigService->setConfig(u"CalendarIntegrationType", text);
}

// The client user is asked for on each call and not kept, so a change of user shows at once. Each
// missing step, from factory to user, gives an empty name, which setUserSetting takes as a reason
// not to write.
std::string CKelvoServiceProvider::getKelvoUserName() {
    PROVIDER_LOG(3, "CKelvoServiceProvider::getKelvoUserName.");
    if (!m_pServiceFactory)
        return std::string();
    auto service = getService<RQFSolvane::ContactService>(m_pServiceFactory);
    if (!service) {
        PROVIDER_LOG(3, "CKelvoServiceProvider::getKelvoUserName(), pService == NULL");
        return std::string();
    }
    auto user = service->getClientUser();
    if (!user) {
        PROVIDER_LOG(3, "CKelvoServiceProvider::getKelvoUserName(), pClientUser == NULL");
        return std::string();
    }
    return user->getUserName();
}

RQFSolvane::MeetingService* CKelvoServiceProvider::getMeetingService() {
    // A fetch that finds no service leaves the pointer null and is repeated on the next call; the
    // contact and telephony getters work the same way.
    if (!m_pMeetingService && m_pServiceFactory)
        m_pMeetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory).get();
    return m_pMeetingService;
}

RQFSolvane::ContactService* CKelvoServiceProvider::getContactService() {
    if (!m_pContactService && m_pServiceFactory)
        m_pContactService = getService<RQFSolvane::ContactService>(m_pServiceFactory).get();
    return m_pContactService;
}

RQFSolvane::TelephonyService* CKelvoServiceProvider::getTelephonyService() {
    if (!m_pTelephonyService && m_pServiceFactory)
        m_pTelephonyService = getService<RQFSolvane::TelephonyService>(m_pServiceFactory).get();
    return m_pTelephonyService;
}

std::shared_ptr<RQFSolvane::MeetingSessionService> CKelvoServiceProvider::getMeetingSessionService() {
    RQFSolvane::MeetingService* service = getMeetingService();
    // The session service is not kept here; the caller shares ownership of it and has to check for
    // null.
    return service ? service->getMeetingSessionService() : nullptr;
}

std::shared_ptr<RQFSolvane::MeetingAccountService> CKelvoServiceProvider::getMeetingAccountService() {
    RQFSolvane::MeetingService* service = getMeetingService();
    return service ? service->getMeetingAccountService() : nullptr;
}

bool CKelvoServiceProvider::startCall(const std::string& number) {
    PROVIDER_LOG(3, "CKelvoServiceProvider::startCall");
    RQFSolvane::TelephonyService* telephony = getTelephonyService();
    if (!telephony) {
        PROVIDER_LOG(3, "getTelephonyService() return NULL");
        return false;
    }
    // The secure string takes the text straight from the caller's buffer: no plain copy is made here.
    rqf::SecureString secure(number.data(), static_cast<int>(number.size()));
    // dial gives no result that is looked at, so true means only that the number was passed on.
    telephony->dial(secure, 2);
    return true;
}

bool CKelvoServiceProvider::isCallEnable() {
    RQFSolvane::TelephonyService* telephony = getTelephonyService();
    if (!telephony) {
        PROVIDER_LOG(3, "getTelephonyService() return NULL");
        return false;
    }
    auto availability = telephony->getCallAvailability();
    // Availability is asked for each time. A missing telephony service or availability object
    // counts as calls not being possible.
    return availability && availability->isCallEnabled();
}

// Null without a contact service, so callers check the result before using it.
RQFSolvane::Contact* CKelvoServiceProvider::getContactByScreenName(const std::string& screenName) {
    RQFSolvane::ContactService* contacts = getContactService();
    if (!contacts) {
        PROVIDER_LOG(3, "getContactService() return NULL");
        return nullptr;
    }
    // The contact store keeps the contact alive; callers use the pointer at once.
    return contacts->FindOrCreateContactByUri(screenName).get();
}

std::string CKelvoServiceProvider::getDisplayNameByScreenName(const std::string& screenName) {
    RQFSolvane::Contact* contact = getContactByScreenName(screenName);
    // Falls back to the screen name, so a dialog has a name to show even without a contact.
    return contact ? contact->getDisplayName() : screenName;
}

std::string CKelvoServiceProvider::getContactSubTitleByScreenName(const std::string& screenName) {
    RQFSolvane::Contact* contact = getContactByScreenName(screenName);
    // Unlike the display name, a subtitle has no substitute and stays empty without a contact.
    return contact ? contact->getSubTitle() : std::string();
}
