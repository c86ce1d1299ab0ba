/*
 * Holds the meetings of one selected day and the details of one meeting, and passes user requests
 * on to the meeting service. A list arrives as XML, is parsed into ordered records, gets its
 * status and day relation computed, and is saved when it is today's. Reminders, toast
 * notifications and the store of call data are fed in the same pass. The request methods are thin
 * and fall back to a fixed result when no service or session exists. Lookups return raw pointers
 * into the list, which must not be kept past the next list change.
 */
#include "MeetingMgr.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include <windows.h>

#include "Base64.h"
#include "CalendarIntegrationController.h"
#include "DesktopSharingController.h"
#include "FLStoreMeetingList.h"
#include "I18NHelper.h"
#include "KelvoServiceProvider.h"
#include "MINotificationManager.h"
#include "MeetingModelLog.h"
#include "MeetingPanel.h"
#include "MeetingPlugin.h"
#include "MeetingServiceHolder.h"
#include "RQFSolvane/MeetingService.h"
#include "ReminderMgr.h"
#include "SecureString.h"
#include "StringHelper.h"
#include "XmlErrorLog.h"

namespace {

// name is a non-empty literal; the first letters tell most names of a meeting apart without a call.
bool IsNamed(const xmlNode* node, const char* name) {
    // The test of the first letter relies on name not being empty: otherwise both first bytes
    // could be the terminator, and the comparison from the second byte would read past the text.
    const char* own = reinterpret_cast<const char*>(node->name);
    return own && own[0] == name[0] && std::strcmp(own + 1, name + 1) == 0;
}

// The element readers take only elements with content; the text is that of the first child (empty when it has none).
bool HasContent(const xmlNode* node) { return node->type == XML_ELEMENT_NODE && node->children; }

// Call this only after HasContent, because children is dereferenced untested. A first child that
// is an element has no content of its own and yields an empty text. The pointer belongs to the
// document and ends with it.
const char* TextOf(const xmlNode* node) {
    const xmlChar* content = node->children->content;
    return content ? reinterpret_cast<const char*>(content) : "";
}

// The length of an ASCII text, or npos when it holds any other byte.
size_t AsciiLength(const char* text) {
    size_t n = 0;
    for (; text[n]; ++n) {
        // Where char is signed, bytes from 0x80 up are negative, and without the cast this test
        // would not catch them.
        if (static_cast<unsigned char>(text[n]) >= 0x80)
            return std::string::npos;
    }
    return n;
}

// Most fields are ASCII, and widen byte by byte to what the converter would give.
std::u16string WideTextOf(const xmlNode* node) {
    const char* text = TextOf(node);
    const size_t n = AsciiLength(text);
    // One byte of 0x80 or more sends the whole text through the converter, since a multi-byte
    // sequence cannot be widened byte by byte.
    if (n == std::string::npos)
        return StringToWString(text);
    return std::u16string(text, text + n);
}

// Numbers are read as the C library's _wtol reads the wide text; a short ASCII text is widened on the stack.
int32_t NumberOf(const xmlNode* node) {
    const char* text = TextOf(node);
    const size_t n = AsciiLength(text);
    char16_t buffer[64];
    // npos is the largest size_t, so a non-ASCII text fails this test just as one of 64 characters
    // or more does. With 63 characters the copy of n + 1 still has room for the terminator.
    if (n < std::size(buffer)) {
        std::copy(text, text + n + 1, buffer);
        return static_cast<int32_t>(_wtol(buffer));
    }
    std::u16string wide = StringToWString(text);
    return static_cast<int32_t>(_wtol(wide.c_str()));
}

// The caller owns the result and frees it with xmlFreeDoc; null means too long or not well formed.
// The length is passed as an int, so a longer text is refused before the cast. XML_PARSE_COMPACT
// may keep short texts inside their nodes, so the tree must be treated as read-only.
xmlDocPtr ReadDocument(const std::string& utf8, const char* document) {
    if (utf8.size() > static_cast<size_t>(INT_MAX))
        return nullptr;
    CXmlErrorLog errors(document);
    return xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, XML_PARSE_COMPACT);
}

// The "Meetings" element of a meeting list: the first child node of the root, whatever the root is called.
xmlNode* MeetingsElement(xmlDocPtr doc) {
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || !root->children)
        return nullptr;
    // Just the very first child counts. ReadDocument does not ask for blank nodes to be dropped,
    // so white space ahead of the element makes a text node come first, and the list is then
    // rejected.
    xmlNode* first = root->children;
    if (first->type != XML_ELEMENT_NODE || !IsNamed(first, "Meetings"))
        return nullptr;
    return first;
}

// Local wall-clock seconds since 1970 by FILETIME arithmetic; 0 for a time without a FILETIME (an unset time).
int64_t LocalSeconds(const SYSTEMTIME& st) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft))
        return 0;
    // FILETIME counts units of 100 ns from 1601; 116444736000000000 of them lead up to 1970 and
    // 10000000 make a second. One minute past midnight on 1 January 1970 leaves 600000000 units,
    // which gives 60.
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (static_cast<int64_t>(ticks) - 116444736000000000LL) / 10000000LL;
}

// Local time, like the meeting times it is compared with; UTC here would shift the statuses by the
// zone's offset.
int64_t NowSeconds() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalSeconds(now);
}

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The detail readers read the text up to the last closing tag of the document; whatever follows is not XML.
bool CutDetail(const std::u16string& detailXml, std::string& utf8) {
    static const std::u16string kInfoEnd = u"</MeravoMeetingInfo>";
    static const std::u16string kMeetingEnd = u"</Talvora_Meeting>";
    size_t end = std::u16string::npos;
    // The second tag is sought only when the first is absent. The tag's own length is added to
    // keep it in the text: found at position 100, the 20 characters of the first tag make the cut
    // fall at 120.
    size_t pos = detailXml.rfind(kInfoEnd);
    if (pos != std::u16string::npos) {
        end = pos + kInfoEnd.size();
    } else {
        pos = detailXml.rfind(kMeetingEnd);
        if (pos != std::u16string::npos)
            end = pos + kMeetingEnd.size();
    }
    // On failure utf8 is left untouched. On success it holds text that may be secret, and the
    // callers wipe it as soon as the document is built.
    if (end == std::u16string::npos)
        return false;
    WStringToSecretString(std::u16string_view(detailXml).substr(0, end), utf8);
    return true;
}

// Where a detail document keeps its fields: under the first child of a "Talvora_Meeting" root, else under the root.
xmlNode* DetailFieldLevel(xmlNode* root) {
    if (IsNamed(root, "Talvora_Meeting"))
        return root->children;
    return root;
}

bool IsKind(const std::u16string& kind, const char16_t* name) {
    // CompareStringW returns CSTR_EQUAL for a match and 0 for a failure, so a test against 0 would
    // be wrong here. A failed comparison counts as no match. The lengths of -1 stand for
    // zero-terminated texts.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, kind.c_str(), -1, name, -1) == CSTR_EQUAL;
}

// The arguments go to a %s format, so callers pass c_str() pointers rather than string objects,
// and the strings must live until the call returns.
std::u16string Format(const std::u16string& format, auto... args) {
    std::u16string out;
    FormatString(out, format.c_str(), args...);
    return out;
}

std::u16string ModelString(UINT id) { return CI18NHelper::GetInstance()->GetString(g_hInstance, id); }

std::u16string LinkParagraph(const std::u16string& link, const std::u16string& text) {
    std::u16string p = u"<p><a class=\"link\" href=\"";
    p += link;
    p += u"\" target=\"_blank\">";
    p += text;
    p += u"</a></p>";
    return p;
}

}  // namespace

CMeetingMgr* CMeetingMgr::GetInstance() {
    // The object is allocated and not deleted at exit, so it stays usable while other static
    // objects are torn down.
    static CMeetingMgr* const instance = new CMeetingMgr();  // thread-safe once
    return instance;
}

CMeetingMgr::CMeetingMgr() {
    ClearMeetingList();
    m_MeetingInfo.Reset();
}

CMeetingMgr::~CMeetingMgr() {
    m_SelectedDay = SYSTEMTIME{};
    ClearMeetingList();
    m_MeetingInfo.Reset();
    m_strMeetingKey.clear();
}

void CMeetingMgr::GetSelectedDay(SYSTEMTIME& out) {
    // A month of 0 marks a day that has not been chosen. The first call fixes it to today, and the
    // stored day then stays, so it does not move on by itself at midnight.
    if (m_SelectedDay.wMonth == 0)
        GetLocalTime(&m_SelectedDay);
    out = m_SelectedDay;
}

// ---- meeting-list reader -------------------------------------------------------------------------------------

void CMeetingMgr::SetMeetingList(const std::u16string& listXml) {
    // Status and day relation are renewed even after a failed parse: the earlier list is then
    // still in place, and its status depends on the clock.
    bool parsed = ParseMeetingList(listXml);
    UpdateMeetingStatus();
    UpdateDayRelation();
    if (parsed && IsTodayMeetingList()) {
        // This copy for the file holds the same secrets as the list, so it is wiped once
        // SaveToFile has returned.
        std::string utf8;
        WStringToSecretString(listXml, utf8);
        FLStoreMeetingList::GetInstance()->SaveToFile(utf8);
        SecureClearString(utf8);
    }
}

void CMeetingMgr::SetMeetingList(const std::string& listUtf8) {
    // Text that is not valid UTF-8 takes a detour through the wide overload, which does the whole
    // job, saving included. The widened copy is wiped afterwards.
    if (!IsValidUtf8(listUtf8)) {
        // Each bad sequence becomes U+FFFD, as the wide reading has it.
        std::u16string wide = StringToWString(listUtf8);
        SetMeetingList(wide);
        SecureZeroBytes(wide.data(), wide.size() * sizeof(char16_t));
        return;
    }
    // Valid text is parsed directly and later saved as it came, which spares both conversions of
    // the wide overload.
    const bool parsed = ParseMeetingDocument(ReadDocument(listUtf8, "meeting list"));
    UpdateMeetingStatus();
    UpdateDayRelation();
    if (parsed && IsTodayMeetingList())
        FLStoreMeetingList::GetInstance()->SaveToFile(listUtf8);
}

bool CMeetingMgr::ParseMeetingList(const std::u16string& listXml) {
    // The text holds the meetings' passwords: it is wiped after the parse, and its block kept for the next list,
    // since freeing a block that large makes the allocator merge every small block freed so far.
    WStringToSecretString(listXml, m_listText);
    xmlDocPtr doc = ReadDocument(m_listText, "meeting list");
    SecureClearString(m_listText);
    return ParseMeetingDocument(doc);
}

// Takes ownership of doc, which may be null. The day list is cleared only after the Meetings
// element has been found, so a result of false means that m_MeetingList is unchanged.
bool CMeetingMgr::ParseMeetingDocument(xmlDocPtr doc) {
    CLocalTimeMemo localTimes;
    if (!doc) {
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingList, the meeting list does not parse");
        return false;
    }
    xmlNode* meetings = MeetingsElement(doc);
    // The document goes last: large blocks freed after its many small nodes would make the allocator merge them
    // all, and the next list would have to split them again.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(doc, xmlFreeDoc);
    if (!meetings) {
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingList, no Meetings element");
        return false;
    }

    // Three cases follow. A selected list for today goes to both the day list and the scheduler,
    // one for another selected day goes to the day list only, and a list that is not for the
    // selected day goes to the scheduler only.
    const bool selected = ParseIsSelectedDay(meetings);
    if (selected)
        ClearMeetingList();
    // The scheduler hears of other days' lists and of today's; a record goes where it is needed, copied only when
    // both need it.
    const bool remind = !selected || IsToday(m_SelectedDay);

    // Sized once: each regrowth of a large block frees it, and the allocator then consolidates every small block
    // the parse has freed so far.
    std::vector<MeetingInfo> reminderList;
    if (remind)
        reminderList.reserve(xmlChildElementCount(meetings));
    // Collects the keys of meetings that lack call data, each followed by a semicolon. The keys 12
    // and 34 give "12;34;", so one request after the loop covers them all.
    std::string requestKeys;
    CKelvoServiceProvider* provider = CKelvoServiceProvider::getInstance();
    CMINotificationManager* toasts = CMINotificationManager::GetInstance();

    for (xmlNode* node = meetings->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !IsNamed(node, "Meeting"))
            continue;
        MeetingInfo info;
        // A record without an event ID or title is dropped here, before it can reach the store,
        // the toasts or either list.
        if (!ParseDetail(node, info))
            continue;

        const bool callEnabled = provider->isCallEnable();
        if (callEnabled && !info.SipUrl.empty()) {
            TQRMeetingInfo tqr;
            // Whether the user hosts the room is judged by the presence of a host key, not by the
            // record's IsHost.
            tqr.isHost = !info.HostKey.IsEmpty();
            tqr.MeetingKey = WStringToString(info.MeetingKey);
            tqr.SipUrl = info.SipUrl;
            tqr.HostKey = info.HostKey;
            // The ID is supplied here because this record is not in m_MeetingList yet, so
            // addTQRMeetingInfo could not take it from there.
            tqr.MeetingID = WStringToString(info.EventID);
            addTQRMeetingInfo(tqr);
            toasts->UpdateMeetingReminderNotification(WStringToString(info.EventID), true, info.SipUrl,
                                                      std::make_shared<rqf::SecureString>(info.HostKey));
        } else if (callEnabled && (info.EventType == 1 || info.EventType == 2)) {
            std::string key = WStringToString(info.MeetingKey);
            auto found = m_TQRMeetingStore.find(key);
            if (found == m_TQRMeetingStore.end()) {
                requestKeys += key;
                requestKeys += ';';
            } else {
                info.HasSipUrl = true;
                info.SipUrl = found->second.SipUrl;
                info.HostKey = found->second.HostKey;
                AssignAnsiString(info.MeetingKey, found->second.MeetingKey);
            }
        } else if (!callEnabled) {
            // With calls disabled the toast is told that there is no address, and gets an empty
            // address and host key.
            toasts->UpdateMeetingReminderNotification(WStringToString(info.EventID), false, std::string(),
                                                      std::make_shared<rqf::SecureString>());
        }

        // The service lists a day by start: the place is most often at the end, and the hint is checked there.
        if (selected && remind)
            m_MeetingList.insert(m_MeetingList.end(), info);
        else if (selected)
            m_MeetingList.insert(m_MeetingList.end(), std::move(info));
        // This is the last use of info, so it can be moved. If the day list needed the record too,
        // it has taken a copy above.
        if (remind)
            reminderList.push_back(std::move(info));
    }

    // The request goes out even when no key was collected; requestKeys is then empty.
    if (provider->isCallEnable())
        CMeetingServiceHolder::GetInstance()->RequestTQRMeetingInfo(requestKeys);

    // A list without meetings is passed on as well, so the scheduler also hears of a day that has
    // none.
    if (remind)
        CReminderMgr::GetInstance()->UpdateReminderList(reminderList);
    return true;
}

bool CMeetingMgr::ParseIsSelectedDay(xmlNode* meetings) {
    // An element without content is skipped, as everywhere in the list.
    for (xmlNode* node = meetings->children; node; node = node->next) {
        // The first such element decides. A value of 0, or text that does not start with a number,
        // means another day; a list without the element counts as the selected day's.
        if (HasContent(node) && IsNamed(node, "IsSelectedDay"))
            return NumberOf(node) != 0;
    }
    return true;
}

bool CMeetingMgr::ParseDetail(xmlNode* meeting, MeetingInfo& info) {
    // Becomes true with an event ID or a title; callers drop the record otherwise. Fields whose
    // element is missing or empty keep the defaults of MeetingInfo, and a repeated simple field
    // overwrites the earlier value.
    bool isMeeting = false;
    for (xmlNode* node = meeting->children; node; node = node->next) {
        if (!HasContent(node))
            continue;
        if (IsNamed(node, "EventID")) {
            info.EventID = WideTextOf(node);
            isMeeting = true;
        } else if (IsNamed(node, "EventTitle")) {
            info.EventTitle = WideTextOf(node);
            isMeeting = true;
        } else if (IsNamed(node, "HostEmail")) {
            info.HostEmail = WideTextOf(node);
        } else if (IsNamed(node, "IsHost")) {
            info.IsHost = NumberOf(node) != 0;
        } else if (IsNamed(node, "IsVDK")) {
            info.IsVDK = NumberOf(node) != 0;
        } else if (IsNamed(node, "VDKJoinUrl")) {
            // The link arrives base64-encoded. Its decoded bytes then go through the same
            // converter as other non-ASCII text.
            std::vector<unsigned char> bytes;
            rqf::base64Decode(TextOf(node), bytes);
            info.VDKJoinUrl = StringToWString(std::string(bytes.begin(), bytes.end()));
        } else if (IsNamed(node, "IsRecurrence")) {
            info.IsRecurrence = NumberOf(node) != 0;
        } else if (IsNamed(node, "EventType")) {
            info.EventType = NumberOf(node);
        } else if (IsNamed(node, "StartTime")) {
            // Seconds since 1970 turn into a SYSTEMTIME here, and the later status and day checks
            // treat that as local wall-clock time.
            info.StartTime = UnixTimeToSystemTime(NumberOf(node));
        } else if (IsNamed(node, "EndTime")) {
            info.EndTime = UnixTimeToSystemTime(NumberOf(node));
        } else if (IsNamed(node, "Duration")) {
            info.Duration = NumberOf(node);
        } else if (IsNamed(node, "Attendees")) {
            ParseAttendees(node, info);
        } else if (IsNamed(node, "AttendeeNumber")) {
            info.AttendeeNumber = NumberOf(node);
        } else if (IsNamed(node, "MeetingKey")) {
            info.MeetingKey = WideTextOf(node);
        } else if (IsNamed(node, "MeetingKeyEx")) {
            info.MeetingKeyEx = WideTextOf(node);
        } else if (IsNamed(node, "MeetPwd")) {
            // The secret is built straight from the node's bytes, without an ordinary string in
            // between; the host key below is handled the same way.
            const char* text = TextOf(node);
            info.MeetPwd = rqf::SecureString(text, static_cast<int>(std::strlen(text)));
        } else if (IsNamed(node, "SessionType")) {
            info.SessionType = NumberOf(node);
            // Kept in step with SessionType: 16 sets the flag and any other number clears it.
            info.IsSessionType16 = info.SessionType == 16;
        } else if (IsNamed(node, "InProgress")) {
            info.InProgress = NumberOf(node) != 0;
        } else if (IsNamed(node, "Location")) {
            info.Location = WideTextOf(node);
        } else if (IsNamed(node, "ResponseStatus")) {
            info.ResponseStatus = NumberOf(node);
        } else if (CKelvoServiceProvider::getInstance()->isCallEnable()) {
            // Personal-room call data is kept only while calls can be placed.
            if (IsNamed(node, "SipUrl")) {
                info.SipUrl = TextOf(node);
                // An element can have content and still yield no text, for example when its first
                // child is another element. The flag is therefore set only for an address that is
                // really there.
                if (!info.SipUrl.empty()) {
                    MODEL_LOG(3, "CMeetingMgr::ParseDetail, sipUrl = " + info.SipUrl);
                    info.HasSipUrl = true;
                } else {
                    MODEL_LOG(3, "CMeetingMgr::ParseDetail, sipUrl is empty");
                }
            } else if (IsNamed(node, "HostKey")) {
                const char* text = TextOf(node);
                info.HostKey = rqf::SecureString(text, static_cast<int>(std::strlen(text)));
            }
        }
    }
    return isMeeting;
}

void CMeetingMgr::ParseAttendees(xmlNode* attendees, MeetingInfo& info) {
    // Sized once rather than grown attendee by attendee; the spare room of a list with other children is small.
    info.Attendees.reserve(info.Attendees.size() + xmlChildElementCount(attendees));
    for (xmlNode* node = attendees->children; node; node = node->next) {
        if (HasContent(node) && IsNamed(node, "Attendee"))
            ParseAttendee(node, info);
    }
}

void CMeetingMgr::ParseAttendee(xmlNode* attendee, MeetingInfo& info) {
    MeetingAttendee entry;
    // An attendee without a filled Email element is dropped, even when a response status was
    // given.
    bool hasEmail = false;
    for (xmlNode* node = attendee->children; node; node = node->next) {
        if (!HasContent(node))
            continue;
        if (IsNamed(node, "Email")) {
            entry.Email = WideTextOf(node);
            hasEmail = true;
        } else if (IsNamed(node, "ResponseStatus")) {
            entry.ResponseStatus = NumberOf(node);
        }
    }
    if (hasEmail)
        info.Attendees.push_back(std::move(entry));
}

void CMeetingMgr::UpdateMeetingStatus() {
    // Status 1 runs from an hour before the start to just under a minute past the end, and 2
    // covers the rest. A meeting from 10:00 to 11:00 has 1 from 09:00:00 through 11:00:59. The
    // clock is read once, so all records are judged against the same moment.
    const int64_t now = NowSeconds();
    for (const MeetingInfo& record : m_MeetingList) {
        // Status is not part of the set's order.
        MeetingInfo& meeting = const_cast<MeetingInfo&>(record);
        meeting.Status = 2;
        const int64_t start = LocalSeconds(meeting.StartTime);
        const int64_t end = LocalSeconds(meeting.EndTime);
        if (start - 3600 <= now && now < end + 60)
            meeting.Status = 1;
    }
}

void CMeetingMgr::UpdateDayRelation() {
    for (const MeetingInfo& record : m_MeetingList) {
        // The set hands out const elements. The cast may be used only for fields that play no part
        // in the set's order, or later inserts would go to the wrong place.
        MeetingInfo& meeting = const_cast<MeetingInfo&>(record);
        // 0 is a meeting within one date; the other values relate a longer one to the selected
        // day. A meeting from 3 to 5 March gets 1 when the 3rd is selected, 2 for the 4th and 3
        // for the 5th.
        if (SameDate(meeting.StartTime, meeting.EndTime))
            meeting.DayRelation = 0;
        else if (SameDate(meeting.StartTime, m_SelectedDay))
            meeting.DayRelation = 1;
        else if (SameDate(meeting.EndTime, m_SelectedDay))
            meeting.DayRelation = 3;
        else
            meeting.DayRelation = 2;
    }
}

bool CMeetingMgr::IsTodayMeetingList() {
    // An empty list does not show which day it belongs to, so it does not count as today's and
    // SetMeetingList does not save it.
    if (m_MeetingList.empty())
        return false;
    SYSTEMTIME today{};
    GetLocalTime(&today);
    for (const MeetingInfo& meeting : m_MeetingList) {
        // One end on today's date is enough: 23:00 yesterday to 01:00 today passes. A meeting that
        // began yesterday and ends tomorrow does not, and a single such record makes the whole
        // list fail.
        if (!SameDate(meeting.StartTime, today) && !SameDate(meeting.EndTime, today))
            return false;
    }
    return true;
}

// Ends the life of the records, so pointers obtained from GetMeetingByEventID,
// GetMeetingByMeetingKey or GetNextMeeting are invalid afterwards.
void CMeetingMgr::ClearMeetingList() {
    for (const MeetingInfo& record : m_MeetingList)
        const_cast<MeetingInfo&>(record).Attendees.clear();
    m_MeetingList.clear();
}

// ---- meeting-detail readers ----------------------------------------------------------------------------------

void CMeetingMgr::ParseMeetingInfo(const std::u16string& detailXml) {
    // Adds to m_MeetingInfo without resetting it: fields that the document lacks keep their value,
    // and attendees are appended. ParseMeetingInfoEx does the reset before calling.
    std::string utf8;
    if (!CutDetail(detailXml, utf8)) {
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingInfo, no closing tag in the meeting info");
        return;
    }
    xmlDocPtr doc = ReadDocument(utf8, "meeting detail");
    SecureClearString(utf8);
    if (!doc) {
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingInfo, the meeting info does not parse");
        return;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* level = root ? DetailFieldLevel(root) : nullptr;
    if (!level) {
        // doc is a plain pointer in the detail readers, so each way out after a successful parse
        // has to free it.
        xmlFreeDoc(doc);
        return;
    }

    MeravoMeetingInfo& mi = m_MeetingInfo;
    // Server and site are only gathered in the loop, because whether both are present is known
    // after the last element.
    std::u16string server;
    std::u16string site;
    for (xmlNode* node = level->children; node; node = node->next) {
        if (!HasContent(node))
            continue;
        if (IsNamed(node, "SiteURL")) {
            mi.SiteURL = WideTextOf(node);
            XmlEscape(mi.SiteURL);
        } else if (IsNamed(node, "ServerName")) {
            server = WideTextOf(node);
        } else if (IsNamed(node, "Site")) {
            site = WideTextOf(node);
        } else if (IsNamed(node, "MeetingID")) {
            mi.MeetingID = WideTextOf(node);
        } else if (IsNamed(node, "MeetingKey")) {
            mi.MeetingKey = WideTextOf(node);
        } else if (IsNamed(node, "StartTime")) {
            mi.StartTime = WideTextOf(node);
        } else if (IsNamed(node, "Topic")) {
            mi.Topic = WideTextOf(node);
        } else if (IsNamed(node, "TeleDesc")) {
            mi.TeleDesc = WideTextOf(node);
        } else if (IsNamed(node, "JoinURL")) {
            mi.JoinURL = WideTextOf(node);
            XmlEscape(mi.JoinURL);
        } else if (IsNamed(node, "ServiceType")) {
            mi.ServiceType = WideTextOf(node);
        } else if (IsNamed(node, "WindowTitle")) {
            mi.WindowTitle = WideTextOf(node);
        } else if (IsNamed(node, "AudioContent")) {
            // The inputs of the dial-in description may come in any order, so they are collected
            // first and BuildTeleDesc runs once after the inner loop.
            std::u16string restrictionsLink;
            std::u16string callInLink;
            std::u16string preparedDesc;
            bool buildLinks = false;
            for (xmlNode* audio = node->children; audio; audio = audio->next) {
                if (!HasContent(audio))
                    continue;
                if (IsNamed(audio, "TeleSupport"))
                    mi.TeleSupport = WideTextOf(audio);
                else if (IsNamed(audio, "TollFreeRestrLink"))
                    restrictionsLink = WideTextOf(audio);
                else if (IsNamed(audio, "GlobalCallinLink"))
                    callInLink = WideTextOf(audio);
                else if (IsNamed(audio, "TeleLocation"))
                    mi.TeleLocation = WideTextOf(audio);
                else if (IsNamed(audio, "TollNum"))
                    mi.TollNum = WideTextOf(audio);
                else if (IsNamed(audio, "TollFreeNum"))
                    mi.TollFreeNum = WideTextOf(audio);
                else if (IsNamed(audio, "TollFree"))
                    mi.IsTollFree = NumberOf(audio) != 0;
                else if (IsNamed(audio, "TeleDesc"))
                    preparedDesc = WideTextOf(audio);
                else if (IsNamed(audio, "NeedBuildNum"))
                    buildLinks = NumberOf(audio) != 0;
                else if (IsNamed(audio, "JoinURL")) {
                    mi.JoinURL = WideTextOf(audio);
                    XmlEscape(mi.JoinURL);
                }
            }
            // A plain TeleDesc element writes the same field, so whichever of the two comes later
            // in the document is kept.
            mi.TeleDesc = BuildTeleDesc(mi.TeleSupport, restrictionsLink, callInLink, preparedDesc, mi.TeleLocation,
                                        mi.TollNum, mi.TollFreeNum, mi.IsTollFree, buildLinks);
        } else if (IsNamed(node, "Attendees")) {
            for (xmlNode* attendee = node->children; attendee; attendee = attendee->next) {
                if (!HasContent(attendee) || !IsNamed(attendee, "Attendee"))
                    continue;
                MeetingAttendee entry;
                // Here the address is the text of the Attendee element itself, not of an Email
                // child as in the meeting list.
                entry.Email = WideTextOf(attendee);
                mi.Attendees.push_back(std::move(entry));
            }
        }
    }

    // A detail without its own meeting ID uses the meeting key in its place, so the ID is empty
    // only if both are.
    if (mi.MeetingID.empty())
        mi.MeetingID = mi.MeetingKey;
    // When both parts are present, the address built from them replaces the one from the SiteURL
    // element; with one missing, that element's value stands.
    if (!server.empty() && !site.empty())
        mi.SiteURL = Format(u"https://%s/%s/", server.c_str(), site.c_str());
    xmlFreeDoc(doc);
}

void CMeetingMgr::ParseMeetingInfoEx(const std::u16string& listXml, const std::u16string& detailXml) {
    // Without a list there is nothing to merge, so the detail alone fills the record.
    if (listXml.empty()) {
        m_MeetingInfo.Reset();
        ParseMeetingInfo(detailXml);
        return;
    }
    std::string utf8;
    WStringToSecretString(listXml, utf8);
    xmlDocPtr doc = ReadDocument(utf8, "meeting detail");
    SecureClearString(utf8);
    if (!doc) {
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingInfoEx, the meeting list does not parse");
        return;
    }
    xmlNode* meetings = MeetingsElement(doc);
    xmlNode* meeting = nullptr;
    // The loop ends at the first Meeting element; later ones play no part.
    for (xmlNode* node = meetings ? meetings->children : nullptr; node && !meeting; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && IsNamed(node, "Meeting"))
            meeting = node;
    }
    MeetingInfo info;
    if (!meeting || !ParseDetail(meeting, info)) {
        xmlFreeDoc(doc);
        MODEL_LOG(1, "CMeetingMgr::ParseMeetingInfoEx, no meeting in the meeting list");
        return;
    }

    // The reset waits until the list has yielded a meeting, so the failures above leave the
    // earlier info whole. If the detail then turns out unreadable, the fields below are still
    // filled from the list.
    m_MeetingInfo.Reset();
    ParseMeetingInfo(detailXml);
    // ID, key, host and title from the list replace what the detail said. The start time and
    // attendees of the list only fill gaps, so a value from the detail stays.
    m_MeetingInfo.MeetingID = info.EventID;
    m_MeetingInfo.MeetingKey = info.MeetingKey;
    m_MeetingInfo.HostEmail = info.HostEmail;
    m_MeetingInfo.Topic = info.EventTitle;
    if (m_MeetingInfo.StartTime.empty())
        m_MeetingInfo.StartTime = FormatSystemTime(info.StartTime);
    if (m_MeetingInfo.Attendees.empty())
        m_MeetingInfo.Attendees = info.Attendees;
    xmlFreeDoc(doc);
}

bool CMeetingMgr::CheckMeetingInfoKey(const std::u16string& detailXml, bool remember) {
    // True is also the answer when nothing can be compared: no closing tag, no parse or no root.
    // False has one meaning, that the key equals the remembered one.
    std::string utf8;
    if (!CutDetail(detailXml, utf8))
        return true;
    xmlDocPtr doc = ReadDocument(utf8, "meeting detail");
    SecureClearString(utf8);
    if (!doc)
        return true;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) {
        xmlFreeDoc(doc);
        return true;
    }
    std::u16string key;
    xmlNode* level = DetailFieldLevel(root);
    for (xmlNode* node = level ? level->children : nullptr; node; node = node->next) {
        if (HasContent(node) && IsNamed(node, "MeetingKey")) {
            key = WideTextOf(node);
            break;
        }
    }
    xmlFreeDoc(doc);

    if (remember) {
        m_strMeetingKey = key;
        return true;
    }
    // A match uses up the remembered key. After 123 has been remembered, a first check with 123
    // gives false and forgets it, and a second check with 123 gives true.
    if (key != m_strMeetingKey)
        return true;
    m_strMeetingKey.clear();
    return false;
}

std::u16string CMeetingMgr::BuildTeleDesc(const std::u16string& kind, const std::u16string& restrictionsLink,
                                          const std::u16string& callInLink, const std::u16string& preparedDesc,
                                          const std::u16string& location, const std::u16string& tollNum,
                                          const std::u16string& tollFreeNum, bool isTollFree, bool buildLinks) {
    std::u16string tollLine;
    std::u16string tollFreeLine;
    const bool hasLocation = !location.empty();
    // The flag alone is not enough; a toll-free number has to be present as well.
    const bool offersTollFree = isTollFree && !tollFreeNum.empty();

    // Each number has one text with a location and one without, and the toll-free line comes
    // first. With neither number the result is empty rather than a lone line break.
    if (IsKind(kind, u"CALLIN") || IsKind(kind, u"TELE4")) {
        if (!tollNum.empty()) {
            tollLine = hasLocation ? Format(ModelString(179), location.c_str(), tollNum.c_str())
                                   : Format(ModelString(180), tollNum.c_str());
        }
        if (offersTollFree) {
            tollFreeLine = hasLocation ? Format(ModelString(181), location.c_str(), tollFreeNum.c_str())
                                       : Format(ModelString(182), tollFreeNum.c_str());
        }
        if (tollLine.empty() && tollFreeLine.empty())
            return std::u16string();
        return Format(u"\r\n%s%s", tollFreeLine.c_str(), tollLine.c_str());
    }
    if (IsKind(kind, u"CALLBACK")) {
        // A location is put in brackets behind the number, so 555 in Rome becomes "555(Rome)";
        // without one the number stands alone.
        if (!tollNum.empty())
            tollLine = hasLocation ? Format(u"%s(%s)", tollNum.c_str(), location.c_str()) : tollNum;
        if (offersTollFree)
            tollFreeLine = hasLocation ? Format(ModelString(183), tollFreeNum.c_str(), location.c_str()) : tollFreeNum;
        // Text 184 is for two numbers. Text 185 gets the same two arguments when just one number
        // exists, and the other argument is then empty.
        if (!tollLine.empty() && !tollFreeLine.empty())
            return Format(ModelString(184), tollFreeLine.c_str(), tollLine.c_str());
        if (!tollLine.empty() || !tollFreeLine.empty())
            return Format(ModelString(185), tollFreeLine.c_str(), tollLine.c_str());
        return std::u16string();
    }
    if (IsKind(kind, u"OTHER")) {
        // The prepared description is used as it stands unless links are asked for. In that case
        // it is ignored, and the result is empty when neither link was given.
        if (!buildLinks)
            return preparedDesc;
        std::u16string result;
        if (!restrictionsLink.empty())
            result += LinkParagraph(restrictionsLink, ModelString(157));
        if (!callInLink.empty())
            result += LinkParagraph(callInLink, ModelString(158));
        return result;
    }
    // A kind that is empty or matches none of the names above has no description.
    return std::u16string();
}

// ---- requests to the meeting service -------------------------------------------------------------------------

std::shared_ptr<RQFSolvane::MeetingSessionService> CMeetingMgr::SessionService() {
    // Null covers both a service that has not been set and one without a session, so the request
    // methods need to test just one pointer.
    if (!m_pMeetingService)
        return nullptr;
    return m_pMeetingService->getMeetingSessionService();
}

int CMeetingMgr::MapListResult(int result) {
    // A result of 0 maps to -1 and leaves the list alone. Any other result empties the list, and
    // its low 16 bits pick the code: 0x1001E holds 30 there and gives 2, while 0x10000 holds 0 and
    // gives 1.
    if (result == 0)
        return -1;
    ClearMeetingList();
    switch (result & 0xFFFF) {
        case 0:
            return 1;
        case 30:
            return 2;
        case 31:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

int CMeetingMgr::ListMeeting() {
    auto session = SessionService();
    // A missing session gives the same -1 that MapListResult gives for a result of 0, and the day
    // list is kept in both cases.
    if (!session)
        return -1;
    return MapListResult(session->listMeetings(m_SelectedDay.wYear, m_SelectedDay.wMonth, m_SelectedDay.wDay));
}

int CMeetingMgr::RefreshMeeting() {
    auto session = SessionService();
    if (!session)
        return -1;
    return MapListResult(session->refreshMeetings());
}

void CMeetingMgr::RefreshToday(bool flag) {
    auto session = SessionService();
    if (!session)
        return;
    // The selection moves to today before the request, so the day is already right when the
    // refresh begins. Without a session it stays where it was.
    GetLocalTime(&m_SelectedDay);
    session->refreshTodayMeetings(flag);
}

void CMeetingMgr::JoinMeeting(const std::u16string* eventId) {
    // A null ID and a missing session are both passed over silently, so the caller does not learn
    // whether a request went out.
    if (!eventId)
        return;
    if (auto session = SessionService())
        session->joinMeeting(WStringToString(*eventId));
}

void CMeetingMgr::ViewMeetingDetail(const std::u16string* eventId) {
    if (!eventId)
        return;
    if (auto session = SessionService())
        session->viewMeetingDetail(WStringToString(*eventId));
}

int CMeetingMgr::RequestMeetingInfo(const std::u16string& eventId) {
    auto session = SessionService();
    // -1 is non-zero, so the menu's SendReminders treats a missing session like a request that
    // failed.
    if (!session)
        return -1;
    return session->requestMeetingInfo(WStringToString(eventId));
}

void CMeetingMgr::StartInstantMeeting(const std::vector<std::string>& invitees) {
    // The invitees are copied into a shared vector, so the request does not depend on the life of
    // the caller's one.
    if (auto session = SessionService())
        session->startInstantMeeting(std::string(), std::make_shared<std::vector<std::string>>(invitees));
}

bool CMeetingMgr::CanShareScreen(const std::u16string& contact) {
    if (!m_pMeetingService)
        return false;
    auto share = m_pMeetingService->getDesktopShareService();
    return share && share->isDesktopShareEnabled(WStringToString(contact));
}

void CMeetingMgr::ShareScreen(const std::u16string& contact) {
    if (!m_pMeetingService)
        return;
    auto share = m_pMeetingService->getDesktopShareService();
    if (!share)
        return;
    // The dialog comes up before the request, and only once a share service is at hand, so it does
    // not appear without a request to wait for.
    CDesktopSharingController::GetInstance()->PopupWaitingDialog();
    share->startDesktopShare(WStringToString(contact));
}

bool CMeetingMgr::IsMeetingAccountReady() {
    auto session = SessionService();
    return session && session->isMeetingAccountReady();
}

bool CMeetingMgr::IsCalendarReady() {
    auto session = SessionService();
    return session && session->isCalendarReady();
}

bool CMeetingMgr::CanStartInstantMeeting() {
    auto session = SessionService();
    if (!session)
        return false;
    // Two conditions must hold: the session agrees, and the site's certificate has not been marked
    // invalid.
    bool canStart = session->canStartMeeting();
    return canStart && !m_bSiteCertInvalid;
}

int CMeetingMgr::GetCalendarType() {
    auto session = SessionService();
    return session ? session->getCalendarType() : 0;
}

int CMeetingMgr::SendEmail(const std::u16string& subject, const std::u16string& recipients,
                           const std::u16string& message, const std::u16string& meetingKey) {
    auto session = SessionService();
    // A missing session gives 1 here, not the -1 of the list requests.
    if (!session)
        return 1;
    // The service takes the recipients before the subject, the reverse of this method's
    // parameters. All four are strings, so the compiler would not notice a swap.
    return session->sendEmail(WStringToString(recipients), WStringToString(subject), WStringToString(message),
                              WStringToString(meetingKey));
}

// ---- account ---------------------------------------------------------------------------------------------------

int CMeetingMgr::GetMeetingAccountState() {
    // Has three results: -1 without an account service, 1 for a usable account and 0 for one that
    // is not. Because -1 also tests as true, compare the value instead of using it as a bool.
    auto accounts = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
    if (!accounts)
        return -1;
    return accounts->isAccountUsable() ? 1 : 0;
}

std::u16string CMeetingMgr::GetAccountUserName() {
    auto accounts = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
    // An empty name covers a missing service, an unusable account and the lack of a default
    // account alike.
    if (!accounts || !accounts->isAccountUsable())
        return std::u16string();
    auto account = accounts->getDefaultMeetingAccount();
    return account ? StringToWString(account->getUserName()) : std::u16string();
}

// ---- meetings of the day ---------------------------------------------------------------------------------------

MeetingInfo* CMeetingMgr::GetMeetingByEventID(const std::u16string& eventId) {
    // Returns the list's own record rather than a copy, so a change made through the pointer shows
    // in the list. Fields that take part in the set's order must not be changed this way.
    for (const MeetingInfo& meeting : m_MeetingList) {
        if (meeting.EventID == eventId)
            return const_cast<MeetingInfo*>(&meeting);
    }
    return nullptr;
}

MeetingInfo* CMeetingMgr::GetMeetingByMeetingKey(const std::u16string& meetingKey) {
    for (const MeetingInfo& meeting : m_MeetingList) {
        // Records of type 2 are skipped even when their key matches; among the others the first
        // match in list order is returned.
        if (meeting.EventType != 2 && meeting.MeetingKey == meetingKey)
            return const_cast<MeetingInfo*>(&meeting);
    }
    return nullptr;
}

bool CMeetingMgr::IsExistMeetingAttendee(const MeetingInfo& meeting) {
    const int type = CCalendarIntegrationController::GetInstance()->GetIntegrationType();
    const int count = meeting.AttendeeNumber;
    bool exists = true;
    // What the number means depends on the calendar type. A count of 1 is no attendee for type 1
    // but is one for types 2 and 3, where just 0 means none. For other types the answer is true
    // whatever the count.
    if (type == 1)
        exists = count != 1;
    else if (type == 2 || type == 3)
        exists = count != 0;
    // The subject stays out of the log; its length tells the rows apart well enough.
    MODEL_LOG(3, "CMeetingMgr::IsExistMeetingAttendee attendeeNum: " + std::to_string(count) +
                     " meeting subject length: " + std::to_string(meeting.EventTitle.size()) +
                     " calendarType: " + std::to_string(type));
    return exists;
}

MeetingInfo* CMeetingMgr::GetNextMeeting() {
    const int64_t now = NowSeconds();
    const MeetingInfo* best = nullptr;
    int32_t bestDistance = 0;
    for (const MeetingInfo& meeting : m_MeetingList) {
        const int32_t distance = static_cast<int32_t>(LocalSeconds(meeting.StartTime) - now);
        // A meeting that has begun is skipped, while one that starts this very second counts as
        // next. An unset start reads as 0 seconds, which gives a negative distance and is skipped
        // too.
        if (distance < 0)
            continue;
        // The nearest start wins; among equals the first hosted one, else the last.
        if (!best || distance < bestDistance) {
            best = &meeting;
            bestDistance = distance;
        } else if (distance == bestDistance && !best->IsHost) {
            // Reached on a tie only while the best so far is not hosted. If A, B and C start
            // together and just B is hosted, B replaces A and C no longer replaces B.
            best = &meeting;
        }
    }
    return const_cast<MeetingInfo*>(best);
}

uint32_t CMeetingMgr::GetStatusElapse() {
    const int64_t now = NowSeconds();
    // The largest 32-bit value stands for no change ahead; each meeting below can only lower it.
    uint64_t delay = 0xFFFFFFFFu;
    for (const MeetingInfo& meeting : m_MeetingList) {
        const int64_t start = LocalSeconds(meeting.StartTime);
        const int64_t end = LocalSeconds(meeting.EndTime);
        // These are the moments at which UpdateMeetingStatus changes its answer. For a meeting
        // from 10:00 to 11:00 the wait is 3600 seconds at 08:00, and 1860 at 10:30, up to 11:01. A
        // meeting past both moments adds nothing.
        if (start != 0 && now < start - 3600)
            delay = std::min<uint64_t>(delay, static_cast<uint64_t>(start - 3600 - now));
        else if (end != 0 && now < end + 60)
            delay = std::min<uint64_t>(delay, static_cast<uint64_t>(end + 60 - now));
    }
    // Turns seconds into milliseconds within 32 bits, so 3600 becomes 3600000. If no change is
    // ahead the product wraps: 4294967295 times 1000 leaves 4294966296.
    return static_cast<uint32_t>(static_cast<uint32_t>(delay) * 1000u);
}

// ---- personal-room store ---------------------------------------------------------------------------------------

void CMeetingMgr::addTQRMeetingInfo(TQRMeetingInfo& info) {
    // The key is needed to find the matching row, and call data is not kept at all while calls are
    // disabled.
    if (!CKelvoServiceProvider::getInstance()->isCallEnable() || info.MeetingKey.empty())
        return;
    MODEL_LOG(3, "CMeetingMgr::addTQRMeetingInfo, strMeetingKey = " + info.MeetingKey);

    // A row already in the day list takes the call data at once, so the tab and the toast are
    // updated now instead of with the next list. The row is filled before either of them is told.
    if (MeetingInfo* meeting = GetMeetingByMeetingKey(WStringFromAnsiString(info.MeetingKey))) {
        meeting->HasSipUrl = true;
        meeting->SipUrl = info.SipUrl;
        meeting->HostKey = info.HostKey;
        // The model makes no tab of its own: only a tab that exists shows the room.
        if (auto panel = CMeetingPanel::ExistingInstance())
            panel->UpdateMeetingItem(meeting);
        const std::string eventId = WStringToString(meeting->EventID);
        CMINotificationManager::GetInstance()->UpdateMeetingReminderNotification(
            eventId, true, meeting->SipUrl, std::make_shared<rqf::SecureString>(meeting->HostKey));
        // info is changed for the caller as well: a missing ID is taken from the matching row. A
        // record that still has none afterwards is logged and not stored.
        if (info.MeetingID.empty())
            info.MeetingID = eventId;
    }

    if (!info.MeetingID.empty()) {
        MODEL_LOG(3, "CMeetingMgr::addTQRMeetingInfo: push meeting to meeting store, strMeetingID = " + info.MeetingID);
        // The meeting ID is the key of the map, so a later record with the same ID replaces the
        // earlier one.
        m_TQRMeetingStore[info.MeetingID] = info;
    } else {
        MODEL_LOG(3, "CMeetingMgr::addTQRMeetingInfo: fail to push meeting to meeting store due to meeting ID empty, "
                     "strMeetingKey = " + info.MeetingKey);
    }
}

// out is written only when true is returned; otherwise it keeps what the caller had put there.
bool CMeetingMgr::getTQRMeetingInfo(const std::string& key, TQRMeetingInfo& out) {
    if (key.empty() || !CKelvoServiceProvider::getInstance()->isCallEnable())
        return false;
    MODEL_LOG(3, "CMeetingMgr::getTQRMeetingInfo, strMeetingKey = " + key);
    auto found = m_TQRMeetingStore.find(key);
    if (found == m_TQRMeetingStore.end())
        return false;
    out = found->second;
    return true;
}
