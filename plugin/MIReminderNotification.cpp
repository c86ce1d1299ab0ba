#include "MIReminderNotification.h"

#include <vector>

#include <windows.h>

#include "Base64.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "PluginLog.h"
#include "StringHelper.h"
#include "ToastText.h"

namespace {

enum : UINT {
    kCaptionText = 50191,
    kMeText = 137,
    kHostLineText = 60036,
    kJoinText = 143,
    kStartText = 145,
    kOpenText = 212,
    kStartsInText = 60127,
    kTimeToStartText = 188,
    kTimeToJoinText = 60124,
    kStartTimeAgoText = 60130,
    kStartedAgoText = 60038,
    kJoinInMeravoText = 60158,
};

constexpr int kDialPauses = 5;

const char* BoolText(bool value) { return value ? "true" : "false"; }

// Over the whole allocation: a decode that shrinks its output leaves bytes past the end.
void WipeBytes(std::vector<unsigned char>& bytes) {
    bytes.resize(bytes.capacity());
    SecureZeroBytes(bytes.data(), bytes.size());
    bytes.clear();
}

std::u16string LocaleText(LCID locale, LCTYPE type) {
    WCHAR buffer[80] = {0};
    if (GetLocaleInfoW(locale, type, buffer, 80) <= 0)
        return {};
    return buffer;
}

std::string TimeText(const SYSTEMTIME& t) {
    return std::to_string(t.wYear) + "; month = " + std::to_string(t.wMonth) + "; day = " + std::to_string(t.wDay) +
           "; hour = " + std::to_string(t.wHour) + "; minute = " + std::to_string(t.wMinute) +
           "; second = " + std::to_string(t.wSecond);
}

}  // namespace

// Traces go through the host runtime's logger only while the toast has a runtime.
#define TOAST_LOG(level, text)                                                                   \
    do {                                                                                         \
        if (m_pRuntime && PluginLogEnabled(level))                                               \
            PluginLog((level), "MIReminderNotification", __LINE__, __PRETTY_FUNCTION__, (text)); \
    } while (0)

std::string JoinWithPauses(const std::string& a, const std::string& b) {
    std::string out;
    // One allocation: a dial string that carries a PIN leaves no copy behind in a freed buffer.
    out.reserve(a.size() + kDialPauses + b.size());
    out += a;
    if (!b.empty()) {
        out.append(kDialPauses, ',');
        out += b;
    }
    return out;
}

CMeetingReminderNotification::CMeetingReminderNotification(IPluginRuntime* runtime)
    : m_hostPin(std::make_shared<rqf::SecureString>()) {
    m_pRuntime = runtime;
}

CMeetingReminderNotification::~CMeetingReminderNotification() = default;

std::shared_ptr<CMeetingReminderNotification> CMeetingReminderNotification::Create(IPluginRuntime* runtime,
                                                                                   bool isTQRMeeting,
                                                                                   bool isQWVMeeting) {
    if (isTQRMeeting) {
        auto toast = std::make_shared<CTQRMeetingReminderNotification>(runtime);
        toast->isTQRMeeting = 1;
        return toast;
    }
    if (isQWVMeeting)
        return std::make_shared<CQWVMeetingReminderNotification>(runtime);
    return std::make_shared<CNonQWVMeetingReminderNotification>(runtime);
}

int CMeetingReminderNotification::GetType() { return MINotificationType_MeetingReminder; }

std::string CMeetingReminderNotification::GetKey2() { return m_strEventID; }

void CMeetingReminderNotification::SetTQRInfo(bool tqr, const std::string& sipUrl,
                                              std::shared_ptr<rqf::SecureString> hostPin) {
    isTQRMeeting = tqr ? 1 : 0;
    m_strVideoAddress = sipUrl;
    m_hostPin = hostPin ? std::move(hostPin) : std::make_shared<rqf::SecureString>();
    TOAST_LOG(4, std::string("CMINotificationManager::SetTQRInfo isTQRMeeting: ") + BoolText(tqr));
}

// ---- filling -----------------------------------------------------------------------------------------------------

void CMeetingReminderNotification::Initialize(const ReminderInfo* reminder, HWND ownerWnd, void*) {
    if (!reminder)
        return;
    InitFromMeetingStore(reminder, ownerWnd, WM_MEETING_SELECT_NEXT);
    InitNotificationBasicInfo();
    InitNotificationBodyInfo();
    InitNotificationButton1(reminder->isQWVMeeting);
    InitNotificationJoinLink();
    ShouldClose();  // the first countdown line
    LogReminderObject();
}

void CMeetingReminderNotification::InitFromMeetingStore(const ReminderInfo* reminder, HWND ownerWnd, UINT msg) {
    m_pReminderInfo = std::make_unique<ReminderInfo>(*reminder);
    m_strEventID = WStringToString(reminder->m_strEventID);
    m_strMeetingTitle = WStringToString(reminder->m_strMeetingTitle);
    m_strLocation = WStringToString(reminder->m_strLocation);
    m_strHostEmail = WStringToString(reminder->m_strHostEmail);
    m_strHostDisplayName = WStringToString(reminder->m_strHostDisplayName);
    m_stStartTime = reminder->m_stStartTime;
    m_stEndTime = reminder->m_stEndTime;
    m_bIsHost = reminder->m_bIsHost ? 1 : 0;
    m_bIsVDK = reminder->m_bIsVDK ? 1 : 0;
    m_hOwnerWnd = ownerWnd;
    m_uMsg = msg;
    if (m_strHostDisplayName.empty())
        m_strHostDisplayName = m_strHostEmail;
}

void CMeetingReminderNotification::InitNotificationBasicInfo() {
    TOAST_LOG(3, std::string("CMeetingReminderNotification::InitNotificationBasicInfo"));
    NotificationInfo& r = *m_notificationInfo;
    r.caption = LoadToastText(kCaptionText);
    r.primaryText = StringToWString(m_strMeetingTitle);
    r.secondaryText = FormatTimeRange(m_stStartTime, m_stEndTime);
    r.button1Type = 1;
    r.button1Shown = 1;
    r.button2Shown = 0;
    InitCommonFields();
}

void CMeetingReminderNotification::InitNotificationBodyInfo() {
    TOAST_LOG(3, std::string("CMeetingReminderNotification::InitNotificationBodyInfo"));
    std::u16string host;
    if (m_bIsHost)
        host = LoadToastText(kMeText);
    else
        host = StringToWString(m_strHostDisplayName.empty() ? m_strHostEmail : m_strHostDisplayName);
    m_notificationInfo->body = LoadToastText(kHostLineText, host) + u"\r\n" + StringToWString(m_strLocation);
}

void CMeetingReminderNotification::InitNotificationButton1(bool isQWVMeeting) {
    TOAST_LOG(3, std::string("CMeetingReminderNotification::InitNotificationButton1"));
    UINT id = kOpenText;
    if (isQWVMeeting)
        id = m_bIsHost ? kStartText : kJoinText;
    m_notificationInfo->button1Text = LoadToastText(id);
}

void CMeetingReminderNotification::InitNotificationJoinLink() {
    NotificationInfo& r = *m_notificationInfo;
    r.joinInMeravoLink.clear();
    if (!isTQRMeeting)
        return;
    TQRMeetingInfo room;
    if (CMeetingMgr::GetInstance()->getTQRMeetingInfo(m_strEventID, room))
        SetTQRInfo(true, room.SipUrl, std::make_shared<rqf::SecureString>(room.HostKey));
    CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
    if (provider->m_bJoinInMeravo && provider->m_bJoinByBridge) {
        r.joinLinkStyle[0] = 10;
        r.joinLinkStyle[1] = 146;
        r.joinLinkStyle[2] = 158;
        r.joinLinkStyle[3] = 165;
        r.joinInMeravoLink = LoadToastText(kJoinInMeravoText);
        TOAST_LOG(3, u"CTQRMeetingReminderNotification::InitTQRJoinInMeravoLink: join in meravo, "
                     u"m_notificationInfo->joinInMeravoLink = " +
                         r.joinInMeravoLink);
    }
}

void CMeetingReminderNotification::LogReminderObject() {
    if (!m_pRuntime || !PluginLogEnabled(3))
        return;
    TOAST_LOG(3, "CMeetingReminderNotification::Initialize: Init Reminder object, m_strEventID = " + m_strEventID +
                     "; m_strMeetingTitle = " + m_strMeetingTitle + "; m_strLocation = " + m_strLocation +
                     "; m_strHostEmail = " + m_strHostEmail + "; m_strHostDisplayName = " + m_strHostDisplayName +
                     "; m_bIsHost = " + BoolText(m_bIsHost));
    TOAST_LOG(3, "CMeetingReminderNotification::Initialize: StartTime, year = " + TimeText(m_stStartTime));
    TOAST_LOG(3, "CMeetingReminderNotification::Initialize: EndTime, year = " + TimeText(m_stEndTime));
}

// ---- times -------------------------------------------------------------------------------------------------------

std::u16string CMeetingReminderNotification::FormatTime(const SYSTEMTIME& time) {
    const std::u16string picture = LocaleText(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT);
    WCHAR out[80] = {0};
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, picture.c_str(), out, 80) <= 0)
        return {};
    return out;
}

std::u16string CMeetingReminderNotification::FormatDateNoYear(const SYSTEMTIME& date) {
    std::u16string picture = LocaleText(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE);
    const std::u16string separator = LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDATE);
    std::erase(picture, u'y');
    const size_t first = picture.find_first_not_of(separator);
    if (first == std::u16string::npos) {
        picture.clear();
    } else {
        picture.erase(0, first);
        picture.erase(picture.find_last_not_of(separator) + 1);
    }
    WCHAR out[80] = {0};
    if (GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &date, picture.c_str(), out, 80) <= 0)
        return {};
    return out;
}

std::u16string CMeetingReminderNotification::FormatTimeRange(const SYSTEMTIME& start, const SYSTEMTIME& end) {
    std::u16string first, second;
    if (IsSameDate(start, end)) {
        first = FormatTime(start);
        second = FormatTime(end);
    } else {
        SYSTEMTIME today{};
        GetLocalTime(&today);
        first = IsSameDate(start, today) ? FormatTime(start) : FormatDateNoYear(start);
        second = !IsSameDate(start, today) && IsSameDate(end, today) ? FormatTime(end) : FormatDateNoYear(end);
    }
    return first + u" - " + second;
}

// ---- the close test and the countdown ------------------------------------------------------------------------

bool CMeetingReminderNotification::ShouldClose() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (now.wMinute == m_nLastMinute)
        return false;
    m_nLastMinute = now.wMinute;

    const int64_t nowSeconds = LocalTimeAsUtcSeconds(now);
    const int64_t e = LocalTimeAsUtcSeconds(m_stStartTime) - nowSeconds;
    if (e < -600 || nowSeconds > LocalTimeAsUtcSeconds(m_stEndTime))
        return true;

    int state;
    if (e > 300) {
        return false;
    } else if (e > 0) {
        m_nCountdownMinutes = (e + 59) / 60;
        state = 0;
    } else if (e > -60) {
        state = 1;
    } else {
        m_nCountdownMinutes = e / -60;
        state = 2;
    }
    UpdateCountdownText(state);
    return false;
}

void CMeetingReminderNotification::UpdateCountdownText(int state) {
    std::u16string minutes;
    FormatString(minutes, u"%d", static_cast<int>(m_nCountdownMinutes));
    switch (state) {
        case 0:
            m_notificationInfo->statusText = LoadToastText(kStartsInText, minutes);
            break;
        case 1:
            m_notificationInfo->statusText = LoadToastText(m_bIsHost ? kTimeToStartText : kTimeToJoinText);
            break;
        case 2:
            m_notificationInfo->statusText = LoadToastText(m_bIsHost ? kStartTimeAgoText : kStartedAgoText, minutes);
            break;
        default:
            break;
    }
}

// ---- changed data and the body click ------------------------------------------------------------------------

void CMeetingReminderNotification::UpdateReminderInfo(const ReminderUpdateInfo& update) {
    m_strMeetingTitle = WStringToString(update.m_strMeetingTitle);
    m_strLocation = WStringToString(update.m_strLocation);
    m_strHostEmail = WStringToString(update.m_strHostEmail);
    m_strHostDisplayName = WStringToString(update.m_strHostDisplayName);
    m_stEndTime = update.m_stEndTime;
    m_notificationInfo->primaryText = update.m_strMeetingTitle;
    m_notificationInfo->secondaryText = FormatTimeRange(m_stStartTime, m_stEndTime);
    InitNotificationBodyInfo();
}

void CMeetingReminderNotification::OnClicked() {
    if (!m_hOwnerWnd)
        return;
    m_wstrEventID = StringToWString(m_strEventID);
    // The message carries its own copy of the id, which the tab frees: a later click cannot change it under it.
    PostSelectNextMeeting(m_hOwnerWnd, m_wstrEventID);
}

// ---- the actions -------------------------------------------------------------------------------------------------

void CMeetingReminderNotification::onButtonClose() {
    TOAST_LOG(3, std::string("CMeetingReminderNotification::onButtonClose"));
}

void CMeetingReminderNotification::onButtonQWVJoin(int* bNeedClose) {
    TOAST_LOG(3, "CMeetingReminderNotification::onButtonQWVJoin m_strEventID" + m_strEventID);
    CMeetingTelemetryManager::GetInstance()->SetMeetingTypeScheduled();
    if (CMeetingServiceHolder::GetInstance()->JoinMeeting(m_strEventID) != 0) {
        *bNeedClose = 0;
        return;
    }
    if (m_bIsVDK)
        CReminderMgr::GetInstance()->OnReminderAction(m_strEventID);
}

void CMeetingReminderNotification::onButtonTQRJoin(int* bNeedClose) {
    TOAST_LOG(3, std::string("CMeetingReminderNotification::onButtonTQRJoin"));
    std::string dial;
    if (!m_bIsHost) {
        dial = JoinWithPauses(m_strVideoAddress, "#");
    } else {
        rqf::PlainTextBuffer plain;
        if (m_hostPin)
            m_hostPin->GetPlainText(plain);
        std::string pin;
        if (m_bIsVDK) {
            // Sized up front, so that no growing buffer leaves a copy of the PIN behind.
            std::string text;
            text.reserve(plain.Length() + 1);
            text.append(plain.CStr(), plain.Length());
            std::vector<unsigned char> decoded;
            decoded.reserve(plain.Length() / 4 * 3 + 3);
            const int result = rqf::base64Decode(text, decoded);
            SecureClearString(text);
            if (result != 0 && plain.Length() != 0) {
                // A PIN that does not decode is not dialled; the user may try again.
                WipeBytes(decoded);
                *bNeedClose = 0;
                return;
            }
            pin.reserve(decoded.size() + 1);
            pin.append(decoded.begin(), decoded.end());
            WipeBytes(decoded);
        } else {
            pin.reserve(plain.Length() + 1);
            pin.append(plain.CStr(), plain.Length());
        }
        pin += '#';
        dial = JoinWithPauses(m_strVideoAddress, pin);
        SecureClearString(pin);
    }
    const bool called = CKelvoServiceProvider::getInstance()->startCall(dial);
    SecureClearString(dial);
    if (!called) {
        *bNeedClose = 0;
        return;
    }
    if (m_bIsVDK)
        CReminderMgr::GetInstance()->OnReminderAction(m_strEventID);
}

void CMeetingReminderNotification::onButtonOpen() {
    TOAST_LOG(3, "CMeetingReminderNotification::onButtonOpen m_strEventID: " + m_strEventID);
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    const std::u16string eventId = StringToWString(m_strEventID);
    if (MeetingInfo* meeting = model->GetMeetingByEventID(eventId)) {
        TOAST_LOG(3, std::string("CMeetingReminderNotification::onButtonOpen will show meeting detail"));
        model->ViewMeetingDetail(&meeting->EventID);
    } else {
        PrintMeetingStore();
    }
}

void CMeetingReminderNotification::PrintMeetingStore() {
    // Subjects may be private: only their length goes to the log.
    for (const MeetingInfo& meeting : CMeetingMgr::GetInstance()->GetMeetingList())
        TOAST_LOG(3, "CMeetingReminderNotification::PrintMeetingStore, meetingID = " +
                         WStringToString(meeting.EventID) +
                         " meeting Subject: " + std::to_string(meeting.EventTitle.size()) + " characters");
}

// ---- the forms ---------------------------------------------------------------------------------------------------

void CMeetingReminderNotification::HandOver(CMeetingReminderNotification& next) {
    if (m_pReminderInfo)
        next.InitFromMeetingStore(m_pReminderInfo.get(), m_hOwnerWnd, m_uMsg);
    // The same record: the host goes on drawing the same toast.
    next.m_notificationInfo = m_notificationInfo;
    next.SetKey(GetKey());
    next.SetTimerId(GetTimerId());
    // A re-keyed toast keeps its new identity.
    next.m_strEventID = m_strEventID;
}

void CQWVMeetingReminderNotification::OnButtonClicked(int code, int* bNeedClose) {
    if (code == MINotificationButton_Close)
        onButtonClose();
    else
        onButtonQWVJoin(bNeedClose);
}

std::shared_ptr<CMeetingReminderNotification> CQWVMeetingReminderNotification::SwitchNotification(
    bool tqr, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) {
    TOAST_LOG(4, std::string("CQWVMeetingReminderNotification::SwitchNotification isTQRMeeting: ") + BoolText(tqr));
    if (!tqr)
        return shared_from_this();
    auto next = std::make_shared<CTQRMeetingReminderNotification>(m_pRuntime);
    next->isTQRMeeting = 1;
    HandOver(*next);
    next->SetTQRInfo(true, sipUrl, std::move(hostPin));
    next->InitNotificationJoinLink();
    return next;
}

void CTQRMeetingReminderNotification::OnButtonClicked(int code, int* bNeedClose) {
    if (code == MINotificationButton_Close)
        onButtonClose();
    else if (code == MINotificationButton_JoinLink)
        onButtonQWVJoin(bNeedClose);
    else if (CKelvoServiceProvider::getInstance()->m_bJoinByBridge)
        onButtonTQRJoin(bNeedClose);
    else
        onButtonQWVJoin(bNeedClose);
}

std::shared_ptr<CMeetingReminderNotification> CTQRMeetingReminderNotification::SwitchNotification(
    bool tqr, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) {
    TOAST_LOG(4, std::string("CTQRMeetingReminderNotification::SwitchNotification isTQRMeeting: ") + BoolText(tqr));
    if (tqr) {
        SetTQRInfo(true, sipUrl, std::move(hostPin));
        return shared_from_this();
    }
    auto next = std::make_shared<CQWVMeetingReminderNotification>(m_pRuntime);
    HandOver(*next);
    next->SetTQRInfo(false, sipUrl, std::move(hostPin));
    next->InitNotificationJoinLink();
    return next;
}

void CNonQWVMeetingReminderNotification::OnButtonClicked(int code, int*) {
    if (code == MINotificationButton_Close)
        onButtonClose();
    else
        onButtonOpen();
}

std::shared_ptr<CMeetingReminderNotification> CNonQWVMeetingReminderNotification::SwitchNotification(
    bool tqr, const std::string&, std::shared_ptr<rqf::SecureString>) {
    TOAST_LOG(4, std::string("CNonQWVMeetingReminderNotification::SwitchNotification isTQRMeeting: ") +
                     BoolText(tqr));
    return shared_from_this();
}
