// The personal-room "<tqr_info>" reader of the meeting-service callback on arbitrary text: every record comes from
// a whole block, in order, and each field is a value that stood between its own tags.
// fuzz-sources: plugin/MeetingServiceCallback.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MeetingInfo.h"
#include "MeetingServiceCallback.h"
#include "SecureString.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A value read for key stands between the key's tags, and holds no closing tag of the key itself.
void RequireTagged(const std::string& text, const std::string& key, const std::string& value) {
    if (value.empty())
        return;
    Require(text.find("<" + key + ">" + value + "</" + key + ">") != std::string::npos);
    Require(value.find("</" + key + ">") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<TQRMeetingInfo> records = CMeetingServiceCallback::ReadTQRMeetingInfo(text);

    Require(records.size() <= Count(text, "</tqr_info>"));
    for (const TQRMeetingInfo& info : records) {
        Require(!info.isHost || text.find("<isHost>true</isHost>") != std::string::npos);
        Require(info.MeetingID.empty());
        RequireTagged(text, "MeetingKey", info.MeetingKey);
        RequireTagged(text, "SipUrl", info.SipUrl);
        rqf::PlainTextBuffer hostKey;
        info.HostKey.GetPlainText(hostKey);
        RequireTagged(text, "HostKey", std::string(hostKey.CStr(), hostKey.Length()));
    }
    return 0;
}
