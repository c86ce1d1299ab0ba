// The toast manager: one process-wide object that shows, updates and closes the plug-in's toasts.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "KelvoHostObjects.h"
#include "MINotification.h"
#include "RQFSolvane/ContactService.h"
#include "SecureString.h"
#include "win32/types.h"

struct IPluginRuntime;
struct ReminderInfo;
struct ReminderUpdateInfo;
struct MeravoMeetingInfo;

// The one sink the host and the contact service report to; it forwards everything to the manager.
class CMINotificationCallback : public OnNotificationCallback,
                                public std::enable_shared_from_this<CMINotificationCallback>,
                                public virtual RQFSolvane::ContactPhotoCallback {
public:
    CMINotificationCallback() = default;
    ~CMINotificationCallback() override = default;

    void OnButtonClicked(LONG id, int code) override;
    void OnClosed(LONG id) override;
    void OnClicked(LONG id) override;

    void onContactPhotoChanged(std::shared_ptr<RQFSolvane::Contact> contact,
                               std::shared_ptr<RQFSolvane::ContactPhoto> photo) override;
    void onContactPhotoUnavailable(std::shared_ptr<RQFSolvane::Contact> contact) override;
};

class CMINotificationManager {
public:
    // Created on first use, without a lock.
    static CMINotificationManager* GetInstance();

    CMINotificationManager();
    virtual ~CMINotificationManager();

    // The common end of every show: hands the toast's record to the host and keeps the toast under the id the
    // host gives it. alreadyExistText, when given, is logged before the key and stops a second toast of the
    // same type and identity. The toast's identity and contact key must be set before.
    void ShowMINotification(std::shared_ptr<CMINotification> toast, const char* alreadyExistText);

    void ShowMeetingInvitationNotification(const std::string& key);
    // Nothing for a null record.
    void ShowMeetingReminderNotification(const ReminderInfo* reminder);
    void ShowMeetingAlertNotification(int alertType, const std::u16string& from, const std::u16string& meetingKey,
                                      const MeravoMeetingInfo& meetingInfo);
    void ShowDSInvitationNotification(const std::string& key);

    void CloseMeetingInvitationNotification(const std::string& key);
    void CloseMeetingReminderNotification(const std::string& eventId);
    void CloseMeetingAlertNotification(int alertType, const std::u16string& meetingKey);
    void CloseDSInvitationNotification(const std::string& key);

    // Switches the open reminder toasts of the meeting to the personal-room form (with its address and host key)
    // or back to the plain form.
    void UpdateMeetingReminderNotification(const std::string& eventId, bool isTQRMeeting, const std::string& sipUrl,
                                           std::shared_ptr<rqf::SecureString> hostKey);
    // Every open reminder toast of the meeting takes the changed data and is redrawn.
    void UpdateReminderNotification(const std::string& eventId, const ReminderUpdateInfo& update);
    // Every open reminder toast of the old event id takes the new one as its identity.
    void UpdateReminderMeetingId(const std::string& oldEventId, const std::string& newEventId);
    void CloseAllNotifications();

    // Keeps a reference on the new host interface and releases the one held before.
    void SetNotificationHost(IKelvoNotificationHost* host);

    // Host and contact events, reached through the callback.
    void OnButtonClicked(LONG id, int code);
    void OnClicked(LONG id);
    void OnClosed(LONG id);
    void OnContactPhotoUpdated(std::shared_ptr<RQFSolvane::Contact> contact,
                               std::shared_ptr<RQFSolvane::ContactPhoto> photo);

    bool IsNotificationExist(int type, const std::string& key);
    void CloseNotification(int type, const std::string& key);
    // Takes the toast off the host and ends what it holds; the caller erases the map entry.
    void RemoveMINotification(LONG id);
    void RequestContactPhoto(const std::string& address);
    void OnReminderTimer(LONG id);

    const std::map<LONG, std::shared_ptr<CMINotification>>& GetNotifications() const { return m_notifications; }
    std::shared_ptr<CMINotificationCallback> GetCallback() const { return m_callback; }

    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoNotificationHost* m_pNotificationHost = nullptr;
    std::map<LONG, std::shared_ptr<CMINotification>> m_notifications;
    std::shared_ptr<CMINotificationCallback> m_callback;
    HWND m_hOwnerWnd = nullptr;
};
