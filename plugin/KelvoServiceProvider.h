// The plug-in's one process-wide facade over the framework's configuration, contact, telephony and meeting
// services: the configuration block read once into flags, per-user settings, calls and contact look-ups.
#pragma once

#include <string>

#include "RQFSolvane/RQFSolvane.h"

// Configuration keys and values the plug-in reads or writes.
extern const std::u16string DSReminderKey;
extern const std::u16string DSReminderEnable;
extern const std::u16string DSReminderDisable;
extern const std::u16string DMeetingActReminderKey;
extern const std::u16string MeetingActReminderEnable;
extern const std::u16string MeetingActReminderDisable;
extern const std::u16string pChatShare;
extern const std::u16string pChatMeeting;

class CKelvoServiceProvider {
public:
    static CKelvoServiceProvider* getInstance();
    static CKelvoServiceProvider* GetInstance() { return getInstance(); }

    // A factory other than the one held drops the services taken from the old one; the flags are read again.
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory);

    // Reads the flags on the call that first obtains the service; null while there is none.
    RQFSolvane::ConfigService* getConfigService();
    bool isMeetingFeatureOff();
    bool getMeetingReminderFlag();
    bool getDSReminderFlag();
    // The user's own value of a setting, else its plain value, else empty.
    std::u16string getUserSetting(const std::u16string& key);
    void setUserSetting(const std::u16string& key, const std::u16string& value);
    // -1 when not set or empty.
    int getCalendarIntegrationType();
    void setCalendarIntegrationType(int type);
    std::string getKelvoUserName();

    RQFSolvane::MeetingService* getMeetingService();
    RQFSolvane::ContactService* getContactService();
    RQFSolvane::TelephonyService* getTelephonyService();
    std::shared_ptr<RQFSolvane::MeetingSessionService> getMeetingSessionService();
    std::shared_ptr<RQFSolvane::MeetingAccountService> getMeetingAccountService();

    // The number may carry a host PIN: it is never logged and reaches the framework only protected.
    bool startCall(const std::string& number);
    bool isCallEnable();
    RQFSolvane::Contact* getContactByScreenName(const std::string& screenName);
    std::string getDisplayNameByScreenName(const std::string& screenName);
    std::string getContactSubTitleByScreenName(const std::string& screenName);

    void ResetToDefaults();

    bool m_bJoinInMeravo;
    bool m_bJoinByBridge;
    bool m_bMeetingsEnabled;
    bool m_bCalendarIntegration;
    bool m_bDisableAllMeetingReminder;
    bool m_bEnableReminderForNoneMeravoMeeting;
    bool m_bDisableNonAcceptMeetingReminder;
    bool m_bDisableStartOnlineForOfflineMeeting;
    RQFSolvane::ServiceFactory* m_pServiceFactory;
    RQFSolvane::ConfigService* m_pConfigService;
    RQFSolvane::ContactService* m_pContactService;
    RQFSolvane::TelephonyService* m_pTelephonyService;
    RQFSolvane::MeetingService* m_pMeetingService;

private:
    CKelvoServiceProvider();
    void ReadFlags();
};
