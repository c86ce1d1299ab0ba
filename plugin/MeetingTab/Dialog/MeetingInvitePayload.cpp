/*
 * Builds the XML that accompanies a reminder or an invitation, and prepares the message text as
 * HTML. Both payload kinds share BuildPayload, which reads the model's current meeting info and
 * adds details from the matching calendar entry if there is one. For the text, EscapeMessageText
 * has to run before TextToHtml, which finds line ends by the break tags the former inserts.
 */
#include <cstdarg>
#include <cstdio>

#include "GmtTime.h"
#include "MeetingInviteReminder.h"
#include "MeetingMgr.h"
#include "StringHelper.h"
#include "XmlWriter.h"

namespace {

enum class PayloadKind { Remind, Invite };

// Values held in plain form are escaped, since the child's content is read as XML text: a bare "&" would cut
// the value short. JoinURL comes from the detail reader already escaped; SiteURL is escaped when the service sent it
// but plain when the reader built it from the server and site names, so it is brought to plain form first.
void AddPlain(xmlNodePtr root, const char* name, std::u16string value) {
    if (!root)
        return;
    XmlEscape(value);
    AddXmlChild(name, WStringToString(value), root);
}

void AddEscaped(xmlNodePtr root, const char* name, const std::u16string& value) {
    if (root)
        AddXmlChild(name, WStringToString(value), root);
}

void AddNumber(xmlNodePtr root, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text is cut at 63 characters. With "%f" a date gets six decimals, which resolves to about a
// tenth of a second.
void AddNumber(xmlNodePtr root, const char* name, const char* format, ...) {
    if (!root)
        return;
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AddXmlChild(name, text, root);
}

void BuildPayload(PayloadKind kind, std::u16string& out) {
    const bool remind = kind == PayloadKind::Remind;
    CXmlWriter writer(remind ? "remindInfo" : "inviteInfo");
    xmlNodePtr root = writer.GetRoot();

    CMeetingMgr* mgr = CMeetingMgr::GetInstance();
    const MeravoMeetingInfo& info = mgr->GetMeetingInfo();
    // Null when the calendar has no entry for this id; duration, location and GMT start are then
    // left out of the payload entirely.
    const MeetingInfo* meeting = mgr->GetMeetingByEventID(info.MeetingID);

    if (meeting) {
        // A reminder still carries the element, but with empty content.
        AddPlain(root, "Location", remind ? std::u16string() : meeting->Location);
        AddNumber(root, "Duration", "%d", meeting->Duration);
        AddNumber(root, "GMTStart", "%f", SystemTimeToGmtVariantTime(meeting->StartTime));
    }
    AddPlain(root, "ServiceType", info.ServiceType);
    AddPlain(root, "MeetingTopic", info.Topic);
    AddPlain(root, "StartTime", info.StartTime);
    if (remind) {
        AddPlain(root, "MeetingID", info.MeetingID);
        // An entry of type 0 is identified by its meeting id; other types, and meetings without an
        // entry, use the meeting key.
        AddPlain(root, "MeetingNum", meeting && meeting->EventType == 0 ? info.MeetingID : info.MeetingKey);
        AddPlain(root, "FTC", info.TeleDesc);
        AddPlain(root, "TeleSupport", info.TeleSupport);
        AddPlain(root, "TeleLocation", info.TeleLocation);
        AddPlain(root, "TeleNum", info.TollNum);
        AddPlain(root, "TeleNFreeum", info.TollFreeNum);
        AddNumber(root, "IsTollFree", "%d", info.IsTollFree ? 1 : 0);
        AddEscaped(root, "JoinURL", info.JoinURL);
        if (meeting && meeting->IsVDK)
            AddPlain(root, "VDKJoinURL", meeting->VDKJoinUrl);
    } else {
        AddPlain(root, "MeetingKey", info.MeetingKey);
        AddEscaped(root, "JoinURL", info.JoinURL);
    }
    std::u16string siteUrl = info.SiteURL;
    // Unescaping first gives both forms one result: "a&amp;b" and "a&b" both become "a&b" and are
    // then escaped once. Without it the first would come out as "a&amp;amp;b".
    XmlUnescape(siteUrl);
    AddPlain(root, "SiteURL", siteUrl);

    std::string dumped;
    writer.DumpToString(dumped);
    out = StringToWString(dumped);
}

// The earlier of the first "http://" and "https://" at or after from.
size_t FindLink(const std::u16string& text, size_t from = 0) {
    const size_t plain = text.find(u"http://", from);
    const size_t secure = text.find(u"https://", from);
    // npos is the largest size_t, so the smaller value is right even when one scheme is absent; if
    // both are, npos is returned.
    return plain < secure ? plain : secure;
}

}  // namespace

void CMeetingInviteReminder::BuildRemindInfo(std::u16string& out) { BuildPayload(PayloadKind::Remind, out); }

void CMeetingInviteReminder::BuildInviteInfo(std::u16string& out) { BuildPayload(PayloadKind::Invite, out); }

// Escaping comes first, or the inserted break tags would be escaped too. The pair "\r\n" is
// replaced before the lone "\n", which would otherwise leave "\r" behind. Two bare newlines in a
// row become a single break, while two "\r\n" pairs become two.
void CMeetingInviteReminder::EscapeMessageText(std::u16string& text) {
    XmlEscape(text);
    ReplaceAll(text, u"\r\n", u"<br/>");
    ReplaceAll(text, u"\n\n", u"<br/>");
    ReplaceAll(text, u"\n", u"<br/>");
}

// Text without a link is left as it was, without the surrounding html and body tags.
void CMeetingInviteReminder::TextToHtml(std::u16string& text) {
    static const std::u16string kBreak = u"<br/>";
    size_t link = FindLink(text);
    if (link == std::u16string::npos)
        return;

    std::u16string html;
    std::u16string rest = text;
    while (link != std::u16string::npos) {
        html.append(rest, 0, link);
        rest.erase(0, link);
        std::u16string target;
        // A link is taken to run up to the next break tag or the end of the text, so it should
        // stand last on its line, as RefreshContent writes it.
        const size_t lineEnd = rest.find(kBreak);
        if (lineEnd != std::u16string::npos) {
            target = rest.substr(0, lineEnd);
            rest.erase(0, lineEnd);
            // A single break left over after the last link is dropped.
            if (rest == kBreak)
                rest.clear();
        } else {
            target.swap(rest);
            rest.clear();
        }
        html += u"<a href=\"";
        html += target;
        html += u"\">";
        html += target;
        html += u"</a>";
        // The search goes on in the remainder only, so a link already wrapped is not found again
        // and the loop ends as the remainder shrinks.
        link = FindLink(rest);
    }
    html += rest;
    text = u"<html><body>" + html + u"</body></html>";
}
