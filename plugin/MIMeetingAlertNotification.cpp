/*
 * Turns a received meeting command into a toast and carries out the toast's join and details
 * actions. MeetingAlertInfo::Fill reads the XML payload into a MeravoMeetingInfo and hands it to
 * the notification manager, which builds a CMeetingAlertNotification holding its own copy. The
 * addresses in it come from another user, so they pass IsWebUrl before they are opened or joined,
 * and the values for the details page are percent-encoded. A personal-room address takes
 * precedence over the ordinary join address and over the details page.
 */
#include "MIMeetingAlertNotification.h"

#include <climits>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <windows.h>

#include "InstantMessageMgr.h"
#include "KelvoServiceProvider.h"
#include "MINotificationManager.h"
#include "MeetingServiceHolder.h"
#include "PluginLog.h"
#include "StringHelper.h"
#include "ToastText.h"
#include "XmlErrorLog.h"
#include "win32/shell.h"

namespace {

enum : UINT {
    kJoinText = 20176,
    kInvitationCaption = 198,
    kReminderCaption = 191,
    kHostLineText = 60036,
    kInvitedText = 202,
    kDetailsText = 20195,
};

constexpr int kAttendeeReminder = IM_CMD_ATTENDEE_REMINDER;
constexpr int kMeetingInvitation = IM_CMD_MEETING_INVITATION;

// The caller must keep at within the text, since text.size() - at is unsigned and would wrap.
// Passing explicit lengths limits the comparison to the prefix.
bool StartsWithNoCase(const std::u16string& text, size_t at, const std::u16string& prefix) {
    if (text.size() - at < prefix.size())
        return false;
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str() + at, static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

void Trim(std::u16string& text) {
    WStrTrimLeft(text);
    WStrTrimRight(text);
}

// The element must have a child, which ParseXml checks before calling. The text is taken from the
// first child alone; when that child is itself an element it has no content, and the result is
// empty.
std::u16string TextOf(xmlNode* element) {
    const xmlChar* content = element->children->content;
    if (!content)
        return {};
    return StringToWString(reinterpret_cast<const char*>(content));
}

bool IsNamed(xmlNode* node, const char* name) {
    return node->name && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::shared_ptr<RQFSolvane::MeetingSessionService> SessionService() {
    return CMeetingServiceHolder::GetInstance()->GetMeetingSessionService();
}

}  // namespace

// ---- address rules -----------------------------------------------------------------------------------------------

bool IsWebUrl(const std::u16string& url) {
    size_t hostStart;
    if (StartsWithNoCase(url, 0, u"https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, 0, u"http://"))
        hostStart = 7;
    else
        return false;
    for (char16_t c : url) {
        // Blanks, controls and the characters no address carries unescaped (a "\" would make a UNC path).
        if (c <= 0x20 || c == 0x7F || c == u'\\' || c == u'"' || c == u'<' || c == u'>' || c == u'^' || c == u'`' ||
            c == u'{' || c == u'|' || c == u'}')
            return false;
    }
    // The host ends at the first "/", "?" or "#", or at the end of the text when there is none of
    // them.
    const size_t hostEnd = url.find_first_of(u"/?#", hostStart);
    const std::u16string authority = url.substr(hostStart, hostEnd == std::u16string::npos ? std::u16string::npos
                                                                                            : hostEnd - hostStart);
    // User information ends at the last "@". An authority of "u@h:80" leaves "h:80" and is
    // accepted, while "u@" leaves nothing and ":80" leaves a port without a host, so both are
    // refused.
    const size_t at = authority.rfind(u'@');
    const std::u16string host = at == std::u16string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != u':';
}

std::u16string PercentEncode(const std::u16string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = WStringToString(value);
    std::u16string out;
    out.reserve(utf8.size());
    // The unsigned type matters: bytes from 0x80 up must index kHex with 0 to 15. A space, 0x20,
    // becomes "%20", and "é", the UTF-8 bytes C3 A9, becomes "%C3%A9".
    for (unsigned char c : utf8) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char16_t>(c);
        } else {
            out += u'%';
            out += static_cast<char16_t>(kHex[c >> 4]);
            out += static_cast<char16_t>(kHex[c & 0xF]);
        }
    }
    return out;
}

// ---- the received command ------------------------------------------------------------------------------------

void MeetingAlertInfo::ShowAndClear(const ImCmdInfo& command) {
    // Clearing afterwards matters when the object is used again, because ParseXml writes just the
    // fields whose elements are present and an old value would show up in the next alert. The
    // toast has taken its own copy by then.
    Fill(command);
    Clear();
}

void MeetingAlertInfo::Clear() {
    m_nCode = 0;
    m_nDuration = 0;
    m_strFrom.clear();
    m_strLocation.clear();
    m_strGMTStart.clear();
    m_strTollFree.clear();
    m_meetingInfo.Reset();
}

void MeetingAlertInfo::Fill(const ImCmdInfo& command) {
    // The code must be set before ParseXml runs, because it decides which element holds the
    // meeting key.
    m_nCode = command.code;
    m_strFrom = command.from;
    ParseXml(command.xml);
    if (m_nCode == kAttendeeReminder)
        m_nType = MINotificationType_MeetingAlertReminder;
    else if (m_nCode == kMeetingInvitation)
        m_nType = MINotificationType_MeetingAlertInvitation;
    // The key identifies the toast for the duplicate check and for closing. With an empty
    // MeetingKey and a MeetingID of "77", the toast is known as "77".
    const std::u16string& key = m_meetingInfo.MeetingKey.empty() ? m_meetingInfo.MeetingID : m_meetingInfo.MeetingKey;
    CMINotificationManager::GetInstance()->ShowMeetingAlertNotification(m_nType, m_strFrom, key, m_meetingInfo);
}

void MeetingAlertInfo::ParseXml(const std::u16string& payload) {
    const std::string utf8 = WStringToString(payload);
    // xmlReadMemory takes the length as an int, so a payload that would not fit is dropped before
    // the cast.
    if (utf8.size() > static_cast<size_t>(INT_MAX))
        return;
    xmlDocPtr doc;
    {
        // The inner scope ends the life of this object as soon as the parse is over.
        CXmlErrorLog errors("meeting alert");
        doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, 0);
    }
    // A payload that gives no document leaves the fields as they were.
    if (!doc)
        return;
    xmlNode* root = xmlDocGetRootElement(doc);
    // A reminder carries its key in "MeetingNum", an invitation in "MeetingKey".
    const char* keyElement = m_nCode == kAttendeeReminder ? "MeetingNum" : "MeetingKey";
    // Direct children of the root are read and deeper elements are not. When an element is
    // repeated, the last one with content wins.
    for (xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
        // The test for children also protects TextOf, which dereferences the first child. An empty
        // element thus leaves its field unchanged.
        if (node->type != XML_ELEMENT_NODE || !node->children)
            continue;
        MeravoMeetingInfo& m = m_meetingInfo;
        if (IsNamed(node, "Location")) {
            m_strLocation = TextOf(node);
        } else if (IsNamed(node, "Duration")) {
            const std::u16string text = TextOf(node);
            int value = 0;
            WcsToInt(text.c_str(), value);
            m_nDuration = value;
        } else if (IsNamed(node, "GMTStart")) {
            m_strGMTStart = TextOf(node);
        } else if (IsNamed(node, "ServiceType")) {
            m.ServiceType = TextOf(node);
        } else if (IsNamed(node, "MeetingTopic")) {
            m.Topic = TextOf(node);
            // The parser has already resolved one level of escaping; the topic gets a second pass,
            // the other fields do not.
            XmlUnescape(m.Topic);
        } else if (IsNamed(node, "StartTime")) {
            m.StartTime = TextOf(node);
        } else if ((m_nCode == kAttendeeReminder || m_nCode == kMeetingInvitation) && IsNamed(node, keyElement)) {
            // Without the spaces, a number written in groups such as "123 456 789" names the same
            // meeting as "123456789".
            m.MeetingKey = RemoveSpaces(TextOf(node));
        } else if (IsNamed(node, "MeetingID")) {
            m.MeetingID = TextOf(node);
        } else if (IsNamed(node, "JoinURL")) {
            m.JoinURL = TextOf(node);
        } else if (IsNamed(node, "VDKJoinURL")) {
            m.VDKJoinURL = TextOf(node);
        } else if (IsNamed(node, "SiteURL")) {
            m.SiteURL = TextOf(node);
        } else if (IsNamed(node, "FTC")) {
            m.TeleDesc = TextOf(node);
        } else if (IsNamed(node, "TeleSupport")) {
            m.TeleSupport = TextOf(node);
        } else if (IsNamed(node, "TeleLocation")) {
            m.TeleLocation = TextOf(node);
        } else if (IsNamed(node, "TeleNum")) {
            m.TollNum = TextOf(node);
        } else if (IsNamed(node, "TeleNFreeum")) {
            m.TollFreeNum = TextOf(node);
        } else if (IsNamed(node, "IsTollFree")) {
            m_strTollFree = TextOf(node);
        }
    }
    // TextOf returned copies, so no field points into the document when it is freed.
    xmlFreeDoc(doc);
    // Done after the loop so that the order of the elements does not matter. A personal room
    // thereby also fills SiteURL, which is what lets InitNotificationInfo show the join button and
    // the details link.
    if (!m_meetingInfo.VDKJoinURL.empty())
        m_meetingInfo.SiteURL = m_meetingInfo.VDKJoinURL;
}

// One meeting can have both alerts on the screen, since toasts are told apart by type as well as
// key. Each call closes one of them and does nothing when there is no such toast.
void CloseMeetingAlerts(const std::u16string& meetingKey) {
    CMINotificationManager* toasts = CMINotificationManager::GetInstance();
    toasts->CloseMeetingAlertNotification(MINotificationType_MeetingAlertInvitation, meetingKey);
    toasts->CloseMeetingAlertNotification(MINotificationType_MeetingAlertReminder, meetingKey);
}

// ---- the toast ---------------------------------------------------------------------------------------------------

CMeetingAlertNotification::CMeetingAlertNotification(IPluginRuntime* runtime) { m_pRuntime = runtime; }

CMeetingAlertNotification::~CMeetingAlertNotification() = default;

int CMeetingAlertNotification::GetType() { return m_nType; }

std::string CMeetingAlertNotification::GetKey2() { return WStringToString(m_strMeetingKey); }

void CMeetingAlertNotification::Init(int alertType, const std::u16string& from, const std::u16string& meetingKey,
                                     const MeravoMeetingInfo& meetingInfo) {
    m_nType = alertType;
    m_strFrom = from;
    m_strMeetingKey = meetingKey;
    m_meetingInfo = meetingInfo;
    // Comes last because it builds the texts from the four members set above.
    InitNotificationInfo();
}

// Join is the first and sole button here, so the First code joins; on the invitation toasts the
// same code declines.
void CMeetingAlertNotification::InitNotificationInfo() {
    NotificationInfo& r = *m_notificationInfo;
    r.button1Text = LoadToastText(kJoinText);
    r.button1Type = 1;
    r.button1Shown = 1;
    r.button2Shown = 0;
    // Sets button 3, value2 and the flags, and leaves the choices made above for buttons 1 and 2
    // alone.
    InitCommonFields();
    r.caption = LoadToastText(m_nType == MINotificationType_MeetingAlertInvitation ? kInvitationCaption
                                                                                    : kReminderCaption);
    r.primaryText = m_meetingInfo.Topic;
    r.secondaryText = m_meetingInfo.StartTime;
    const std::u16string name = StringToWString(
        CKelvoServiceProvider::getInstance()->getDisplayNameByScreenName(WStringToString(m_strFrom)));
    r.body = LoadToastText(kHostLineText, name);
    if (m_nType == MINotificationType_MeetingAlertInvitation)
        r.body += u"\r\n" + LoadToastText(kInvitedText);
    // Without a site address the toast only informs: the join button is hidden again and no
    // details link is set, even if a join address was received.
    if (m_meetingInfo.SiteURL.empty())
        r.button1Shown = 0;
    else
        r.detailsLink = LoadToastText(kDetailsText);
}

bool CMeetingAlertNotification::OpenPersonalRoom() {
    // The shell would also open a file path or start a program, so anything but a web address
    // stops here.
    if (!IsWebUrl(m_meetingInfo.VDKJoinURL)) {
        PLUGIN_LOG(1, std::string("CMeetingAlertNotification: the personal-room address is not a web address; "
                                  "not opened"));
        return false;
    }
    ShellExecuteW(nullptr, u"open", m_meetingInfo.VDKJoinURL.c_str(), nullptr, nullptr, SW_SHOW);
    // True says that the address was handed to the shell, not that a page was opened.
    return true;
}

void CMeetingAlertNotification::OnButtonClicked(int code, int* bNeedClose) {
    if (code == MINotificationButton_First) {
        // A personal room is opened in place of joining by JoinURL. A refused address keeps the
        // toast on the screen.
        if (!m_meetingInfo.VDKJoinURL.empty()) {
            *bNeedClose = OpenPersonalRoom() ? 1 : 0;
            return;
        }
        // The address is the peer's: only a web address goes to the join.
        if (!IsWebUrl(m_meetingInfo.JoinURL)) {
            PLUGIN_LOG(1, std::string("CMeetingAlertNotification: the join address is not a web address; not joined"));
            *bNeedClose = 0;
            return;
        }
        if (auto session = SessionService()) {
            // A join that is turned down leaves the toast up with its button.
            if (!session->joinMeetingByUrl(WStringToString(m_meetingInfo.JoinURL)))
                *bNeedClose = 0;
        }
        return;
    }
    // Looking at the details never closes the toast, so the user can still join from it
    // afterwards.
    if (code == MINotificationButton_DetailsLink) {
        *bNeedClose = 0;
        if (!m_meetingInfo.VDKJoinURL.empty()) {
            OpenPersonalRoom();
            return;
        }
        const std::u16string query = BuildMeetingDetailsUrl();
        if (auto session = SessionService())
            session->openMeetingSitePage(WStringToString(query));
    }
}

// The scheme is optional. "acme.test/sales/" gives host "acme.test" and site name "sales";
// "acme.test" alone has no path, so the name is the first label of the host, "acme". With
// "acme.test/a/b" the name is the whole rest, "a/b".
bool CMeetingAlertNotification::SplitSiteUrl(const std::u16string& siteUrl, std::u16string& host,
                                             std::u16string& siteName) {
    std::u16string url = siteUrl;
    Trim(url);
    // A trailing slash would otherwise count as the start of a path, and "acme.test/" would give
    // an empty site name instead of "acme".
    while (!url.empty() && url.back() == u'/')
        url.pop_back();

    size_t start = 0;
    if (StartsWithNoCase(url, 0, u"https://"))
        start = 8;
    else if (StartsWithNoCase(url, 0, u"http://"))
        start = 7;
    const size_t slash = url.find(u'/', start);
    const size_t hostEnd = slash == std::u16string::npos ? url.size() : slash;
    // Empty text, or a slash where the host should begin, has no host. The output strings are then
    // left as the caller passed them.
    if (hostEnd <= start)
        return false;

    host = url.substr(start, hostEnd - start);
    if (slash != std::u16string::npos)
        siteName = url.substr(slash + 1);
    else
        siteName = host.substr(0, host.find(u'.'));
    Trim(host);
    Trim(siteName);
    return !host.empty() && !siteName.empty();
}

std::u16string CMeetingAlertNotification::BuildMeetingDetailsUrl() {
    std::u16string host, siteName;
    SplitSiteUrl(m_meetingInfo.SiteURL, host, siteName);

    std::u16string prefix;
    FormatString(prefix, u"//%s/ulvar/joinmeeting.do?", host.c_str());
    // The address is lowered as well, so the search below ignores ASCII case.
    WStrMakeLowerAscii(prefix);
    std::u16string joinUrl = m_meetingInfo.JoinURL;
    WStrMakeLowerAscii(joinUrl);
    const size_t at = joinUrl.find(prefix);
    // The match must follow a scheme: after "http:" it begins at index 5, after "https:" at 6. A
    // join address that begins with the two slashes matches at 0 and is treated as "train", as is
    // one on another host or with another path.
    const WCHAR* siteType = at != std::u16string::npos && at >= 5 ? u"ulvar" : u"train";

    // Every value is encoded: a peer's site or key cannot add parameters to the query.
    std::u16string query;
    FormatString(query, u"meetinginfo&pagetype=%s&sitetype=%s&siteurl=%s&sitename=%s&meetingkey=%s",
                 PercentEncode(u"reminder").c_str(), PercentEncode(siteType).c_str(), PercentEncode(host).c_str(),
                 PercentEncode(siteName).c_str(), PercentEncode(m_meetingInfo.MeetingKey).c_str());
    return query;
}
