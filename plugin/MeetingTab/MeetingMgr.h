// The Meetings tab's model: the selected day, that day's meetings, personal-room data, the last meeting details read,
// and the tab's requests to the framework's meeting services.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MeetingInfo.h"
#include "win32/types.h"

struct _xmlNode;
struct _xmlDoc;

namespace RQFSolvane {
class MeetingService;
class MeetingSessionService;
}  // namespace RQFSolvane

class CMeetingMgr {
public:
    static CMeetingMgr* GetInstance();

    CMeetingMgr();
    virtual ~CMeetingMgr();
    CMeetingMgr(const CMeetingMgr&) = delete;
    CMeetingMgr& operator=(const CMeetingMgr&) = delete;

    // Day.
    void GetSelectedDay(SYSTEMTIME& out);
    void SetSelectedDay(const SYSTEMTIME& day) { m_SelectedDay = day; }
    void ResetSelectedDay() { m_SelectedDay = SYSTEMTIME{}; }

    // Meeting-list reader and day bookkeeping.
    void SetMeetingList(const std::u16string& listXml);
    // The service's own UTF-8 text: read as it stands when well formed, else as its UTF-16 conversion.
    void SetMeetingList(const std::string& listUtf8);
    // False when the text is not a meeting list; nothing has changed then.
    bool ParseMeetingList(const std::u16string& listXml);
    bool ParseMeetingDocument(_xmlDoc* doc);
    bool ParseIsSelectedDay(_xmlNode* meetings);
    bool ParseDetail(_xmlNode* meeting, MeetingInfo& info);
    void ParseAttendees(_xmlNode* attendees, MeetingInfo& info);
    void ParseAttendee(_xmlNode* attendee, MeetingInfo& info);
    void UpdateMeetingStatus();
    void UpdateDayRelation();
    bool IsTodayMeetingList();
    void ClearMeetingList();

    // Meeting-detail readers and the call-in text.
    void ParseMeetingInfo(const std::u16string& detailXml);
    void ParseMeetingInfoEx(const std::u16string& listXml, const std::u16string& detailXml);
    bool CheckMeetingInfoKey(const std::u16string& detailXml, bool remember);
    static std::u16string BuildTeleDesc(const std::u16string& kind, const std::u16string& restrictionsLink,
                                        const std::u16string& callInLink, const std::u16string& preparedDesc,
                                        const std::u16string& location, const std::u16string& tollNum,
                                        const std::u16string& tollFreeNum, bool isTollFree, bool buildLinks);

    // Requests to the meeting service.
    int ListMeeting();
    int RefreshMeeting();
    void RefreshToday(bool flag);
    void JoinMeeting(const std::u16string* eventId);
    void ViewMeetingDetail(const std::u16string* eventId);
    int RequestMeetingInfo(const std::u16string& eventId);
    void StartInstantMeeting(const std::vector<std::string>& invitees);
    bool CanShareScreen(const std::u16string& contact);
    void ShareScreen(const std::u16string& contact);
    bool IsMeetingAccountReady();
    bool IsCalendarReady();
    bool CanStartInstantMeeting();
    int GetCalendarType();
    int SendEmail(const std::u16string& subject, const std::u16string& recipients, const std::u16string& message,
                  const std::u16string& meetingKey);

    // Account.
    int GetMeetingAccountState();
    std::u16string GetAccountUserName();

    // Meetings of the day. Pointers stay valid until the day's set changes.
    MeetingInfo* GetMeetingByEventID(const std::u16string& eventId);
    MeetingInfo* GetMeetingByMeetingKey(const std::u16string& meetingKey);
    bool IsExistMeetingAttendee(const MeetingInfo& meeting);
    MeetingInfo* GetNextMeeting();
    uint32_t GetStatusElapse();

    // Personal-room store.
    void addTQRMeetingInfo(TQRMeetingInfo& info);
    bool getTQRMeetingInfo(const std::string& key, TQRMeetingInfo& out);

    void SetMeetingService(RQFSolvane::MeetingService* service) { m_pMeetingService = service; }
    void SetSiteCertInvalid(bool invalid) { m_bSiteCertInvalid = invalid; }
    bool IsSiteCertInvalid() const { return m_bSiteCertInvalid; }
    const std::set<MeetingInfo>& GetMeetingList() const { return m_MeetingList; }
    MeravoMeetingInfo& GetMeetingInfo() { return m_MeetingInfo; }

    RQFSolvane::MeetingService* m_pMeetingService = nullptr;
    SYSTEMTIME m_SelectedDay{};
    std::set<MeetingInfo> m_MeetingList;
    std::map<std::string, TQRMeetingInfo> m_TQRMeetingStore;
    MeravoMeetingInfo m_MeetingInfo;
    bool m_bSiteCertInvalid = false;
    std::u16string m_strMeetingKey;

private:
    std::shared_ptr<RQFSolvane::MeetingSessionService> SessionService();

    // The list's UTF-8 text while it is parsed; wiped, never freed between lists.
    std::string m_listText;
    int MapListResult(int result);
};
