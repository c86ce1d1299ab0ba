#include "MeetingPanel.h"

std::shared_ptr<CMeetingPanel> CMeetingPanel::GetInstance() {
    static std::shared_ptr<CMeetingPanel> instance;
    if (!instance)
        instance = std::make_shared<CMeetingPanel>();
    return instance;
}

CMeetingPanel::CMeetingPanel() = default;

CMeetingPanel::~CMeetingPanel() = default;

// Without the tab's meeting tree there is no row to lay out.
void CMeetingPanel::UpdateMeetingItem(MeetingInfo*) {}
