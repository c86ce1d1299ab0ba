/*
 * Holds the state common to the toasts and supplies default behaviour for the events a toast need
 * not handle. The setters write into a record that the host draws from.
 */
#include "MINotification.h"

#include "RQFSolvane/ContactService.h"

// The record exists from construction on, so the setters and InitCommonFields use it without a
// null check.
CMINotification::CMINotification() : m_notificationInfo(std::make_shared<NotificationInfo>()) {}

CMINotification::~CMINotification() = default;

std::shared_ptr<NotificationInfo> CMINotification::GetNotificationInfo() {
    return m_notificationInfo;
}

void CMINotification::SetTimerId(int timerId) {
    m_timerId = timerId;
}

int CMINotification::GetTimerId() {
    return m_timerId;
}

void CMINotification::SetCallback(std::shared_ptr<OnNotificationCallback> callback) {
    m_notificationInfo->callback = callback;
}

void CMINotification::SetKey(const std::string& key) {
    m_key = key;
}

std::string CMINotification::GetKey() {
    return m_key;
}

void CMINotification::SetPhoto(std::shared_ptr<RQFSolvane::ContactPhoto> photo) {
    m_notificationInfo->photo = std::move(photo);
}

// By default a refresh tick redraws the toast and does not close it.
bool CMINotification::ShouldClose() {
    return false;
}

void CMINotification::OnClicked() {}

void CMINotification::OnClosed() {}

void CMINotification::SetTQRInfo(bool, const std::string&, std::shared_ptr<rqf::SecureString>) {}

void CMINotification::InitCommonFields() {
    NotificationInfo& r = *m_notificationInfo;
    r.button3Shown = 0;
    r.value2 = 1;
    r.flag1 = true;
    r.flag2 = true;
    r.flag3 = true;
}
