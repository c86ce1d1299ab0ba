// The meeting-alert reader on arbitrary "remindInfo" and "inviteInfo" payloads, and the address rules it feeds:
// whatever a peer sends, the details query keeps its five parameters and only web addresses pass the shell check.
// fuzz-sources: plugin/MIMeetingAlertNotification.cpp plugin/MeetingTab/MeetingInfo.cpp
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MIMeetingAlertNotification.h"
#include "StringHelper.h"

namespace {

void Quiet(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetGenericErrorFunc(nullptr, Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the command: an attendee reminder or an invitation.
    const int code = data[0] % 2 ? 142 : 143;
    const std::u16string payload = StringToWString(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    MeetingAlertInfo alert;
    alert.m_nCode = code;
    alert.ParseXml(payload);
    const MeravoMeetingInfo& m = alert.m_meetingInfo;
    if (!m.VDKJoinURL.empty() && m.SiteURL != m.VDKJoinURL)
        std::abort();

    CMeetingAlertNotification toast(nullptr);
    toast.Init(code == 142 ? 7 : 6, u"peer@corp.example", m.MeetingKey.empty() ? m.MeetingID : m.MeetingKey, m);
    const std::u16string query = toast.BuildMeetingDetailsUrl();
    size_t ampersands = 0, equals = 0;
    for (char16_t c : query) {
        ampersands += c == u'&';
        equals += c == u'=';
        if (c == u'#' || c < 0x21 || c > 0x7E)
            std::abort();
    }
    if (ampersands != 5 || equals != 5)
        std::abort();

    if (IsWebUrl(m.VDKJoinURL) && m.VDKJoinURL.find(u"://") == std::u16string::npos)
        std::abort();
    alert.Clear();
    return 0;
}
