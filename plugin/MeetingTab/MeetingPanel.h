// The Meetings tab's dialog: one per process. Only the face the meeting model calls is here so far.
#pragma once

#include <memory>

struct MeetingInfo;

class CMeetingPanel : public std::enable_shared_from_this<CMeetingPanel> {
public:
    // Created on first use.
    static std::shared_ptr<CMeetingPanel> GetInstance();

    CMeetingPanel();
    virtual ~CMeetingPanel();

    // Lays the meeting's row out again when the tab shows a meeting list.
    void UpdateMeetingItem(MeetingInfo* meeting);
};
