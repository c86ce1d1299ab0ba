// What the Meetings tab shows the user, read from its windows as the host would see them on screen: the day
// header, the rows of the meeting list or the message area, and the Meet Now bar.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "host/HostApi.h"

namespace host {

struct HOST_API TabButton {
    int id = 0;
    std::u16string text;
    bool enabled = true;
};

struct HOST_API TabRow {
    bool selected = false;
    std::u16string time;
    std::u16string title;
    std::u16string host;
    std::u16string location;
    std::u16string details;
    std::vector<TabButton> buttons;  // Start, Join, Start online and the personal-room buttons
    std::vector<TabButton> links;    // "Join in Meravo"
};

struct HOST_API MeetingsTab {
    bool exists = false;
    std::u16string date;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool calendarChecked = false;
    bool refreshAnimating = false;
    bool refreshAnimationShown = false;
    bool listShown = false;
    std::vector<TabRow> rows;
    bool messageShown = false;
    // What the message area paints itself ("Loading..." and the error texts), line by line.
    std::vector<std::u16string> paintedText;
    bool spinnerShown = false;
    bool spinnerPlaying = false;
    // The notice container: its picture, text and the visible settings link.
    bool noticeShown = false;
    int noticePicture = 0;
    std::u16string noticeText;
    std::u16string noticeLink;
    bool meetNowShown = false;
    bool meetNowEnabled = false;
    std::u16string meetNowText;
};

// Paints the message area once (as the screen would) and reads every view of the tab's window.
HOST_API MeetingsTab readMeetingsTab(HWND tab);
// The tab as lines of text, as kelvo-host prints it.
HOST_API std::vector<std::string> describeMeetingsTab(const MeetingsTab& tab);

}  // namespace host
