// The facts of one meeting and of one screen share, sent as one telemetry record each when they end.
#pragma once

#include <cstdint>
#include <string>

#include "RQFSolvane/RQFSolvane.h"
#include "win32/types.h"

struct IPluginRuntime;

class CMeetingTelemetryManager {
public:
    static CMeetingTelemetryManager* GetInstance();

    void SetRuntime(IPluginRuntime* runtime) { m_pRuntime = runtime; }
    // A factory other than the one held drops the service taken from the old one (null at unload).
    void SetServiceFactory(RQFSolvane::ServiceFactory* factory) {
        if (factory != m_pServiceFactory)
            m_pTelemetryService = nullptr;
        m_pServiceFactory = factory;
    }

    void Reset();
    void EnsureTelemetryService();
    void StartMeeting(bool initiated);
    // The first type written after a reset wins.
    void SetMeetingTypeInstant();
    void SetMeetingTypeScheduled();
    void SetMeetingTypeStartOnline();
    void SetMeetingTypeTQR();
    std::string GetMeetingType() const { return m_strMeetingType; }
    void GenerateMeetingRecord();
    void GenerateDesktopShareRecord();

    IPluginRuntime* m_pRuntime;
    RQFSolvane::ServiceFactory* m_pServiceFactory;
    RQFSolvane::TelemetryService* m_pTelemetryService;
    std::string m_strServerType;  // "Meravo", "ZPHX", "unknown" or empty
    int32_t m_nInitiated;
    std::string m_strMeetingType;  // "instant", "scheduled", "Start-Online", "tqr" or empty
    int32_t m_nShared;
    int32_t m_nPeerJoined;
    int32_t m_nError;
    int32_t m_nSharer;
    std::string m_strInitiationPoint;  // "chat_window", "menu_bar", "right_click_menu" or empty
    DWORD m_dwShareStartTick;
    DWORD m_dwShareStopTick;
    DWORD m_dwMeetingStartTick;
    DWORD m_dwMeetingEndTick;

private:
    CMeetingTelemetryManager();
    void SetMeetingTypeIfNone(const char* type);
    void Log(int line, const char* function, const std::string& text);
};
