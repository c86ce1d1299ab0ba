#include "MINotificationManager.h"

#include "KelvoHostObjects.h"

CMINotificationManager* CMINotificationManager::GetInstance() {
    static CMINotificationManager* instance = nullptr;
    if (!instance)
        instance = new CMINotificationManager();
    return instance;
}

CMINotificationManager::CMINotificationManager() = default;

CMINotificationManager::~CMINotificationManager() {
    if (m_pNotificationHost)
        m_pNotificationHost->Release();
}

void CMINotificationManager::UpdateMeetingReminderNotification(const std::string& eventId, bool isTQRMeeting,
                                                               const std::string& sipUrl,
                                                               std::shared_ptr<rqf::SecureString> hostKey) {
    m_ReminderForms[eventId] = ReminderForm{isTQRMeeting, sipUrl, std::move(hostKey)};
    ++m_ReminderUpdateCount;
}

void CMINotificationManager::CloseAllNotifications() {}

void CMINotificationManager::SetNotificationHost(IKelvoNotificationHost* host) {
    if (host)
        host->AddRef();
    if (m_pNotificationHost)
        m_pNotificationHost->Release();
    m_pNotificationHost = host;
}
