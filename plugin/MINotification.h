// The plug-in's side of one toast: owns the record the host draws and answers the host's events about it.
#pragma once

#include <memory>
#include <string>

#include "KelvoHostObjects.h"
#include "SecureString.h"

struct IPluginRuntime;

namespace RQFSolvane {
class ContactPhoto;
}

// Toast types, as GetType answers them.
enum MINotificationType {
    MINotificationType_DSInvitation = 1,
    MINotificationType_MeetingInvitation = 3,
    MINotificationType_MeetingReminder = 5,
    MINotificationType_MeetingAlertInvitation = 6,
    MINotificationType_MeetingAlertReminder = 7,
};

// Codes the host reports with OnButtonClicked.
enum MINotificationButton {
    MINotificationButton_First = 0,
    MINotificationButton_Second = 1,
    MINotificationButton_DetailsLink = 4,
    MINotificationButton_Close = 5,
    MINotificationButton_JoinLink = 6,
};

class CMINotification {
public:
    CMINotification();
    virtual ~CMINotification();

    CMINotification(const CMINotification&) = delete;
    CMINotification& operator=(const CMINotification&) = delete;

    virtual std::shared_ptr<NotificationInfo> GetNotificationInfo();
    virtual void SetTimerId(int timerId);
    virtual int GetTimerId();
    // Only a weak pointer goes into the record: the callback belongs to the toast manager.
    virtual void SetCallback(std::shared_ptr<OnNotificationCallback> callback);
    virtual void SetKey(const std::string& key);
    virtual std::string GetKey();
    virtual void SetPhoto(std::shared_ptr<RQFSolvane::ContactPhoto> photo);
    // Asked of meeting reminders on each refresh tick.
    virtual bool ShouldClose();
    // bNeedClose comes in as 1; a toast that must stay on the screen sets it to 0.
    virtual void OnButtonClicked(int code, int* bNeedClose) = 0;
    virtual void OnClicked();
    virtual void OnClosed();
    virtual int GetType() = 0;
    virtual std::string GetKey2() = 0;
    virtual void SetTQRInfo(bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostKey);

protected:
    // What every toast sets once it has filled its texts: no third button, value2 1 and the three flags.
    void InitCommonFields();

    IPluginRuntime* m_pRuntime = nullptr;
    std::shared_ptr<NotificationInfo> m_notificationInfo;
    int m_timerId = 0;
    std::string m_key;
};
