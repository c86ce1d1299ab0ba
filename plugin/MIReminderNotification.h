// Meeting-reminder toasts: one abstract reminder and three forms that differ in what their buttons do. The service
// form joins through the meeting service, the personal-room (TQR) form dials the room, the calendar form opens the
// meeting's details. The manager swaps the service and personal-room forms as room data come and go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "MINotification.h"
#include "ReminderMgr.h"
#include "win32/types.h"

struct IPluginRuntime;

class CMeetingReminderNotification : public CMINotification,
                                     public std::enable_shared_from_this<CMeetingReminderNotification> {
public:
    explicit CMeetingReminderNotification(IPluginRuntime* runtime);
    ~CMeetingReminderNotification() override;

    // The personal-room form when isTQRMeeting, else the service form for a meeting-service meeting, else the
    // calendar form.
    static std::shared_ptr<CMeetingReminderNotification> Create(IPluginRuntime* runtime, bool isTQRMeeting,
                                                                bool isQWVMeeting);

    bool ShouldClose() override;
    void OnClicked() override;
    int GetType() override;
    std::string GetKey2() override;
    void SetTQRInfo(bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) override;
    // The toast that stands from now on: this one, or one of the other form holding this one's record.
    virtual std::shared_ptr<CMeetingReminderNotification> SwitchNotification(
        bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) = 0;

    void Initialize(const ReminderInfo* reminder, HWND ownerWnd, void* unused);
    void UpdateReminderInfo(const ReminderUpdateInfo& update);
    // The manager re-keys the toast when the calendar gives the meeting another event id.
    void SetEventId(const std::string& eventId) { m_strEventID = eventId; }

    void InitFromMeetingStore(const ReminderInfo* reminder, HWND ownerWnd, UINT msg);
    void InitNotificationBasicInfo();
    void InitNotificationBodyInfo();
    void InitNotificationButton1(bool isQWVMeeting);
    void InitNotificationJoinLink();
    void UpdateCountdownText(int state);
    void LogReminderObject();
    void PrintMeetingStore();

    std::u16string FormatTimeRange(const SYSTEMTIME& start, const SYSTEMTIME& end);
    static std::u16string FormatTime(const SYSTEMTIME& time);
    static std::u16string FormatDateNoYear(const SYSTEMTIME& date);

    void onButtonClose();
    void onButtonQWVJoin(int* bNeedClose);
    void onButtonTQRJoin(int* bNeedClose);
    void onButtonOpen();

    int32_t isTQRMeeting = 0;
    HWND m_hOwnerWnd = nullptr;
    UINT m_uMsg = 0;
    std::unique_ptr<ReminderInfo> m_pReminderInfo;
    std::u16string m_wstrEventID;
    std::string m_strMeetingTitle;
    std::string m_strLocation;
    std::string m_strHostEmail;
    std::string m_strHostDisplayName;
    SYSTEMTIME m_stStartTime{};
    SYSTEMTIME m_stEndTime{};
    int64_t m_nCountdownMinutes = -100;
    int32_t m_nLastMinute = -1;
    int32_t m_bIsHost = 0;
    int32_t m_bIsVDK = 0;
    std::string m_strEventID;
    std::string m_strVideoAddress;
    std::shared_ptr<rqf::SecureString> m_hostPin;

protected:
    // A toast of another form that takes over this one's record, contact key and timer.
    void HandOver(CMeetingReminderNotification& next);
};

class CQWVMeetingReminderNotification : public CMeetingReminderNotification {
public:
    using CMeetingReminderNotification::CMeetingReminderNotification;
    void OnButtonClicked(int code, int* bNeedClose) override;
    std::shared_ptr<CMeetingReminderNotification> SwitchNotification(
        bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) override;
};

class CTQRMeetingReminderNotification : public CMeetingReminderNotification {
public:
    using CMeetingReminderNotification::CMeetingReminderNotification;
    void OnButtonClicked(int code, int* bNeedClose) override;
    std::shared_ptr<CMeetingReminderNotification> SwitchNotification(
        bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) override;
};

class CNonQWVMeetingReminderNotification : public CMeetingReminderNotification {
public:
    using CMeetingReminderNotification::CMeetingReminderNotification;
    void OnButtonClicked(int code, int* bNeedClose) override;
    std::shared_ptr<CMeetingReminderNotification> SwitchNotification(
        bool isTQRMeeting, const std::string& sipUrl, std::shared_ptr<rqf::SecureString> hostPin) override;
};

// The room's dial string: a, then five dial pauses and b when b is not empty.
std::string JoinWithPauses(const std::string& a, const std::string& b);
