/*
 * Facts about one meeting or desktop share are gathered in the fields of a single process-wide
 * object and sent as a telemetry record when it ends. For a meeting, the type should be set first,
 * then StartMeeting notes the time and server type, and GenerateMeetingRecord sends the result.
 * GenerateDesktopShareRecord builds its record from the share ticks, the error and the sharer and
 * peer flags. Both end in Reset and use the same fields, so producing either record clears what
 * was gathered for the other.
 */
#include "MeetingTelemetryManager.h"

#include "PluginLog.h"

#include "IPluginRuntime.h"
#include "KelvoServiceProvider.h"
#include "SolvaneServices.h"
#include "StringHelper.h"
#include "win32/clock.h"

namespace {

// Whole seconds; 0 when the start is unset or the counter went backwards (it wrapped).
int32_t DurationSeconds(DWORD start, DWORD end) {
    if (start == 0 || end < start)
        return 0;
    // Tick counts are in milliseconds and the remainder is dropped, so 1999 ms gives 1. The
    // largest possible difference is about 4.29 million seconds, which fits the signed result.
    return static_cast<int32_t>((end - start) / 1000);
}

}  // namespace

CMeetingTelemetryManager* CMeetingTelemetryManager::GetInstance() {
    // The object is created once on the first call and is not deleted, so it stays usable while
    // other static objects are destroyed at exit.
    static CMeetingTelemetryManager* instance = new CMeetingTelemetryManager();
    return instance;
}

CMeetingTelemetryManager::CMeetingTelemetryManager()
    : m_pRuntime(nullptr), m_pServiceFactory(nullptr), m_pTelemetryService(nullptr) {
    Reset();
}

// Returns the gathered data to its empty state but keeps the runtime, factory and service
// pointers, so the next record can use the same service.
void CMeetingTelemetryManager::Reset() {
    m_strServerType.clear();
    m_nInitiated = 0;
    m_strMeetingType.clear();
    m_nShared = 0;
    m_nPeerJoined = 0;
    m_nError = 0;
    m_nSharer = 0;
    m_strInitiationPoint.clear();
    m_dwShareStartTick = 0;
    m_dwShareStopTick = 0;
    m_dwMeetingStartTick = 0;
    m_dwMeetingEndTick = 0;
}

void CMeetingTelemetryManager::EnsureTelemetryService() {
    // Looked up on demand and remembered. While there is no factory or the lookup yields nothing,
    // each new record tries again.
    if (!m_pTelemetryService && m_pServiceFactory)
        m_pTelemetryService = getService<RQFSolvane::TelemetryService>(m_pServiceFactory).get();
}

// Every path leaves m_strServerType non-empty, and GenerateMeetingRecord requires that; without
// this call no meeting record is sent.
void CMeetingTelemetryManager::StartMeeting(bool initiated) {
    m_nInitiated = initiated ? 1 : 0;
    m_dwMeetingStartTick = GetTickCount();
    // Someone else's instant meeting says nothing about the local default account, so its server
    // type is not taken from there. The test works only if the meeting type was set before this
    // call.
    if (m_strMeetingType == "instant" && !initiated) {
        m_strServerType = "unknown";
        return;
    }
    auto accounts = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
    if (!accounts || !accounts->isAccountUsable()) {
        m_strServerType = "unknown";
        return;
    }
    auto account = accounts->getDefaultMeetingAccount();
    if (!account) {
        m_strServerType = "unknown";
        return;
    }
    switch (account->getServerType()) {
        case 0: m_strServerType = "Meravo"; break;
        case 1: m_strServerType = "ZPHX"; break;
        default: m_strServerType = "unknown"; break;
    }
}

// The first type set wins until Reset. If "tqr" is set and "instant" follows, the record still
// says "tqr".
void CMeetingTelemetryManager::SetMeetingTypeIfNone(const char* type) {
    if (m_strMeetingType.empty())
        m_strMeetingType = type;
}

void CMeetingTelemetryManager::SetMeetingTypeInstant() { SetMeetingTypeIfNone("instant"); }
void CMeetingTelemetryManager::SetMeetingTypeScheduled() { SetMeetingTypeIfNone("scheduled"); }
void CMeetingTelemetryManager::SetMeetingTypeStartOnline() { SetMeetingTypeIfNone("Start-Online"); }
void CMeetingTelemetryManager::SetMeetingTypeTQR() { SetMeetingTypeIfNone("tqr"); }

void CMeetingTelemetryManager::Log(int line, const char* function, const std::string& text) {
    // Without a runtime the text is dropped. The line and function come from the caller, but the
    // file name is always this one.
    if (!m_pRuntime)
        return;
    PluginLog(4, __FILE__, line, function, text);
}

void CMeetingTelemetryManager::GenerateMeetingRecord() {
    static const char* const kFunction = "CMeetingTelemetryManager::GenerateMeetingRecord";
    // An incomplete meeting, with no type or no server type, sends nothing, but its fields are
    // still cleared at the end.
    if (!m_strMeetingType.empty() && !m_strServerType.empty()) {
        EnsureTelemetryService();
        if (!m_pTelemetryService) {
            Log(__LINE__, kFunction, "GenerateMeetingRecord has no intance of TelemetryService");
        } else {
            const int32_t duration = DurationSeconds(m_dwMeetingStartTick, m_dwMeetingEndTick);
            // Written before the record is created, so this line in the log does not show that
            // anything was sent.
            Log(__LINE__, kFunction,
                "Meeting plugin GenerateMeetingRecord server_type = " + m_strServerType +
                    " duration = " + std::to_string(duration) + " initiated = " + std::to_string(m_nInitiated) +
                    " meeting_type = " + m_strMeetingType);
            auto record = m_pTelemetryService->createRecord();
            if (record) {
                record->addString("server_type", m_strServerType);
                record->addNumber("duration", duration);
                record->addBoolean("initiated", m_nInitiated != 0 ? "true" : "false");
                record->addString("meeting_type", m_strMeetingType);
                m_pTelemetryService->sendRecord(record, "meeting");
            }
        }
    }
    Reset();
}

void CMeetingTelemetryManager::GenerateDesktopShareRecord() {
    static const char* const kFunction = "CMeetingTelemetryManager::GenerateDesktopShareRecord";
    EnsureTelemetryService();
    if (!m_pTelemetryService) {
        Log(__LINE__, kFunction, "GenerateDesktopShareRecord has no intance of TelemetryService");
        Reset();
        return;
    }
    // A share that never began counts as failed even when no error was noted.
    const bool failed = m_nError != 0 || m_nShared == 0;
    // At most one viewer is reported. A viewer in a working share counts as one, while a sharer
    // needs a peer to have joined. A sharer with m_nShared 1, no error and m_nPeerJoined 0
    // therefore reports 0 viewers but not a failed connection.
    const int32_t viewers = (failed || (m_nSharer != 0 && m_nPeerJoined == 0)) ? 0 : 1;
    const int32_t duration = DurationSeconds(m_dwShareStartTick, m_dwShareStopTick);
    auto record = m_pTelemetryService->createRecord();
    if (record) {
        record->addString("context_shared", "screen");
        record->addBoolean("edge", "false");
        record->addNumber("max_height", 0);
        record->addNumber("max_width", 0);
        record->addString("remote_control", "");
        record->addString("reverse_connection", "");
        record->addString("signalling", "MeetMeNow");
        record->addBoolean("connection_failed", failed ? "true" : "false");
        record->addNumber("invited_viewers", viewers);
        record->addNumber("max_viewers", viewers);
        record->addString("role", m_nSharer != 0 ? "sharer" : "viewer");
        record->addNumber("duration", duration);
        record->addString("initiation_point", m_strInitiationPoint);
        m_pTelemetryService->sendRecord(record, "im_only_desktop_share");
    }
    // Logged even if createRecord returned nothing and no record was sent. It has to come before
    // Reset, which clears m_nSharer and m_strInitiationPoint.
    Log(__LINE__, kFunction,
        "Meeting plugin GenerateDesktopShareRecord bFail = " + std::to_string(failed ? 1 : 0) +
            " bHost = " + std::to_string(m_nSharer) + " duration = " + std::to_string(duration) +
            " viewer = " + std::to_string(viewers) + " initiation_point = " + m_strInitiationPoint);
    Reset();
}
