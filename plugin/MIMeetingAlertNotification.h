// Meeting alerts: attendee reminders (command 142) and meeting invitations (command 143) that another user's copy of
// the plug-in sends as instant-message commands, read from their XML payload and shown as toasts that join the
// meeting or open its details page.
#pragma once

#include <string>

#include "MINotification.h"
#include "MeetingInfo.h"

struct IPluginRuntime;

// The plug-in's wide copy of one received command.
struct ImCmdInfo {
    int code = 0;
    std::u16string from;
    std::u16string xml;
    std::u16string text;
    std::u16string html;
};

// One received alert, while it is handled.
struct MeetingAlertInfo {
    void ShowAndClear(const ImCmdInfo& command);
    void Fill(const ImCmdInfo& command);
    void ParseXml(const std::u16string& payload);
    void Clear();

    int m_nCode = 0;
    std::u16string m_strFrom;
    std::u16string m_strLocation;
    int m_nDuration = 0;
    std::u16string m_strGMTStart;
    std::u16string m_strTollFree;
    MeravoMeetingInfo m_meetingInfo;
    int m_nType = 8;
};

class CMeetingAlertNotification : public CMINotification {
public:
    explicit CMeetingAlertNotification(IPluginRuntime* runtime);
    ~CMeetingAlertNotification() override;

    void OnButtonClicked(int code, int* bNeedClose) override;
    int GetType() override;
    std::string GetKey2() override;

    void Init(int alertType, const std::u16string& from, const std::u16string& meetingKey,
              const MeravoMeetingInfo& meetingInfo);
    void InitNotificationInfo();

    std::u16string BuildMeetingDetailsUrl();
    static bool SplitSiteUrl(const std::u16string& siteUrl, std::u16string& host, std::u16string& siteName);

private:
    // Opens the personal-room address with the shell when it is an absolute web address; false when refused.
    bool OpenPersonalRoom();

    int m_nType = 8;
    std::u16string m_strFrom;
    MeravoMeetingInfo m_meetingInfo;
    std::u16string m_strMeetingKey;
};

// Closes the invitation alert and the reminder alert named by the key.
void CloseMeetingAlerts(const std::u16string& meetingKey);

// An absolute "http:" or "https:" address with a host and nothing a shell could read as a path or a command.
bool IsWebUrl(const std::u16string& url);
// Percent-encoding of the UTF-8 bytes; RFC 3986 unreserved characters are kept.
std::u16string PercentEncode(const std::u16string& value);
