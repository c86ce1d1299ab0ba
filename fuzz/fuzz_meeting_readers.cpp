// The meeting-list and meeting-detail readers on arbitrary text.
// fuzz-sources: plugin/MeetingTab/MeetingMgr.cpp plugin/MeetingTab/MeetingInfo.cpp
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "MeetingMgr.h"
#include "StringHelper.h"

namespace {

void Quiet(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetGenericErrorFunc(nullptr, Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMeetingMgr model;
    const std::u16string text = StringToWString(std::string(reinterpret_cast<const char*>(data), size));

    // The list reader without the cache: the clock is real, and a list of today would be written to disk.
    model.ParseMeetingList(text);
    model.UpdateMeetingStatus();
    model.UpdateDayRelation();
    model.GetNextMeeting();
    model.GetStatusElapse();

    model.GetMeetingInfo().Reset();
    model.ParseMeetingInfo(text);
    model.ParseMeetingInfoEx(text, text);
    model.CheckMeetingInfoKey(text, size % 2 == 0);
    return 0;
}
