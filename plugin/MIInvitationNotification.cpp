/*
 * Builds the two invitation toasts and turns their buttons into accept or decline calls on
 * CMeetingServiceHolder. Init stores the invitation key first, because the same key then looks up
 * the inviter's name for the texts and names the invitation when a button is pressed. Both classes
 * share FillInvitation, so the order of their buttons is the same: the first declines, the second
 * joins. A join that fails keeps the toast on the screen by clearing bNeedClose.
 */
#include "MIInvitationNotification.h"

#include "KelvoServiceProvider.h"
#include "MeetingPluginDlgMgr.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "PluginLog.h"
#include "StringHelper.h"
#include "ToastText.h"

namespace {

enum : UINT {
    kMeetingCaption = 50158,
    kMeetingBody = 60039,
    kMeetingDecline = 50167,
    kMeetingJoin = 50168,
    kShareCaption = 40240,
    kShareBody = 60000,
    kShareDecline = 40242,
    kShareJoin = 40241,
};

// Filled by position with braces, so the order of the members must match the order of the ids in
// both InitNotificationInfo calls.
struct InvitationTexts {
    UINT caption, body, decline, join;
};

// Both invitations name the inviter and offer Decline, then Join.
void FillInvitation(NotificationInfo& r, const std::string& key, const InvitationTexts& texts, bool log) {
    CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
    const std::u16string name = StringToWString(provider->getDisplayNameByScreenName(key));
    const std::u16string subtitle = StringToWString(provider->getContactSubTitleByScreenName(key));
    // The level is tested before the call, so the text is put together only when it will be used.
    // The share invitation passes false and does not log the name.
    if (log && PluginLogEnabled(3))
        PLUGIN_LOG(3, u"CMeetingInvitationNotification::initNotificationInfo, strDisplayName = " + name +
                          u"; strTitle = " + subtitle);
    r.caption = LoadToastText(texts.caption);
    r.primaryText = name;
    r.secondaryText = subtitle;
    r.body = LoadToastText(texts.body, name);
    // Button 1 declines and button 2 joins, which must agree with the First and Second cases in
    // both OnButtonClicked methods.
    r.button1Text = LoadToastText(texts.decline);
    r.button1Type = 0;
    r.button1Shown = 1;
    r.button2Text = LoadToastText(texts.join);
    r.button2Type = 1;
    r.button2Shown = 1;
}

}  // namespace

// ---- meeting invitation --------------------------------------------------------------------------------------

CMeetingInvitationNotification::CMeetingInvitationNotification(IPluginRuntime* runtime) { m_pRuntime = runtime; }

CMeetingInvitationNotification::~CMeetingInvitationNotification() = default;

int CMeetingInvitationNotification::GetType() { return MINotificationType_MeetingInvitation; }

std::string CMeetingInvitationNotification::GetKey2() { return m_strKey; }

void CMeetingInvitationNotification::Init(const std::string& key) {
    m_strKey = key;
    // Reads m_strKey, so the key has to be stored before this call.
    InitNotificationInfo();
}

void CMeetingInvitationNotification::InitNotificationInfo() {
    FillInvitation(*m_notificationInfo, m_strKey, {kMeetingCaption, kMeetingBody, kMeetingDecline, kMeetingJoin},
                   true);
    InitCommonFields();
}

void CMeetingInvitationNotification::Decline() {
    CMeetingServiceHolder::GetInstance()->DeclineMeetingInvitation(std::string(m_strKey));
}

void CMeetingInvitationNotification::OnButtonClicked(int code, int* bNeedClose) {
    switch (code) {
        case MINotificationButton_Second: {
            CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
            // A meeting type that is already recorded is kept; an empty one is filled in before
            // the invitation is accepted.
            if (telemetry->GetMeetingType().empty())
                telemetry->SetMeetingTypeInstant();
            if (CMeetingServiceHolder::GetInstance()->AcceptMeetingInvitation(std::string(m_strKey)))
                CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(true);
            else
                *bNeedClose = 0;
            break;
        }
        // Calls the holder directly, while the close control goes through the virtual Decline. An
        // override of Decline therefore changes what closing does but not what this button does.
        case MINotificationButton_First:
            CMeetingServiceHolder::GetInstance()->DeclineMeetingInvitation(std::string(m_strKey));
            break;
        case MINotificationButton_Close:
            Decline();
            break;
        // Other codes do nothing here and leave bNeedClose as it came in, so the manager closes
        // the toast.
        default:
            break;
    }
}

// ---- screen-share invitation ---------------------------------------------------------------------------------

CDSInvitationNotification::CDSInvitationNotification(IPluginRuntime* runtime) { m_pRuntime = runtime; }

CDSInvitationNotification::~CDSInvitationNotification() = default;

int CDSInvitationNotification::GetType() { return MINotificationType_DSInvitation; }

std::string CDSInvitationNotification::GetKey2() { return m_strKey; }

void CDSInvitationNotification::Init(const std::string& key) {
    m_strKey = key;
    InitNotificationInfo();
}

void CDSInvitationNotification::InitNotificationInfo() {
    FillInvitation(*m_notificationInfo, m_strKey, {kShareCaption, kShareBody, kShareDecline, kShareJoin}, false);
    InitCommonFields();
}

void CDSInvitationNotification::Decline() {
    CMeetingServiceHolder::GetInstance()->DeclineDSInvitation(std::string(m_strKey));
}

void CDSInvitationNotification::OnButtonClicked(int code, int* bNeedClose) {
    switch (code) {
        case MINotificationButton_Second: {
            CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
            // Both fields are reset before the accept call, so they stay reset even when accepting
            // fails.
            telemetry->m_nSharer = 0;
            telemetry->m_strInitiationPoint.clear();
            if (CMeetingServiceHolder::GetInstance()->AcceptDSInvitation(std::string(m_strKey)))
                CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(true);
            else
                *bNeedClose = 0;
            break;
        }
        case MINotificationButton_First:
        // Here the button and the close control share one path through the virtual Decline.
        case MINotificationButton_Close:
            Decline();
            break;
        default:
            break;
    }
}
