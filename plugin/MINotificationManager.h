// The toast manager: one process-wide object that shows, updates and closes the plug-in's toasts.
#pragma once

#include <memory>
#include <string>
#include <map>

#include "SecureString.h"
#include "win32/types.h"

struct IPluginRuntime;
struct IKelvoNotificationHost;

class CMINotificationManager {
public:
    // Created on first use, without a lock.
    static CMINotificationManager* GetInstance();

    CMINotificationManager();
    virtual ~CMINotificationManager();

    // Switches the open reminder toasts of the meeting to the personal-room form (with its address and host key)
    // or back to the plain form.
    void UpdateMeetingReminderNotification(const std::string& eventId, bool isTQRMeeting, const std::string& sipUrl,
                                           std::shared_ptr<rqf::SecureString> hostKey);
    void CloseAllNotifications();

    // Keeps a reference on the new host interface and releases the one held before.
    void SetNotificationHost(IKelvoNotificationHost* host);

    IPluginRuntime* m_pRuntime = nullptr;
    IKelvoNotificationHost* m_pNotificationHost = nullptr;
    HWND m_hMeetingWnd = nullptr;

    // The form each meeting's reminder toasts were last switched to; the toasts themselves come with the manager.
    struct ReminderForm {
        bool isTQRMeeting = false;
        std::string sipUrl;
        std::shared_ptr<rqf::SecureString> hostKey;
    };
    std::map<std::string, ReminderForm> m_ReminderForms;
    int m_ReminderUpdateCount = 0;
};
