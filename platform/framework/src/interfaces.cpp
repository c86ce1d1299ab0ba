// Out-of-line destructors and names: the type information and tables of the interfaces live in this library.
#include "RQFSolvane/RQFSolvane.h"

namespace RQFSolvane {

// A destructor defaulted outside its class is not inline, so this one definition serves every user
// of the interface. An interface whose header declares its destructor needs a matching line here,
// or classes derived from it will not link.
SolvaneBusinessObject::~SolvaneBusinessObject() = default;
ServiceEvent::~ServiceEvent() = default;

SolvaneCallback::~SolvaneCallback() = default;
// The names are plain literals, independent of the type system, so renaming a class does not
// change what getName returns. A derived class that does not override getName reports the name it
// inherits.
std::string SolvaneCallback::getName() { return "SolvaneCallback"; }

SolvaneBusinessObjectObserver::~SolvaneBusinessObjectObserver() = default;
std::string SolvaneBusinessObjectObserver::getName() { return "SolvaneBusinessObjectObserver"; }
std::string SolvaneServiceObserver::getName() { return "SolvaneServiceObserver"; }
std::string ConversationServiceObserver::getName() { return "ConversationServiceObserver"; }

std::string MeetingCallback::getName() { return "MeetingCallback"; }
std::string MeetingAccountCallback::getName() { return "MeetingAccountCallback"; }
std::string TQRMeetingCallback::getName() { return "TQRMeetingCallback"; }
std::string DSCallback::getName() { return "DSCallback"; }
std::string ContactPhotoCallback::getName() { return "ContactPhotoCallback"; }
std::string FeatureSetLifecycleCallback::getName() { return "FeatureSetLifecycleCallback"; }
std::string InstantMessageCommandReceivedCallback::getName() { return "InstantMessageCommandReceivedCallback"; }

// These interfaces get only a destructor here. The defaulted bodies release nothing themselves;
// cleanup belongs to the implementing classes.
Subscription::~Subscription() = default;
ChangeNotifier::~ChangeNotifier() = default;
ConfigValue::~ConfigValue() = default;
ClientUser::~ClientUser() = default;
PresenceNotifiers::~PresenceNotifiers() = default;
PresenceDetails::~PresenceDetails() = default;
Presence::~Presence() = default;
ContactPhoto::~ContactPhoto() = default;
CallAvailability::~CallAvailability() = default;
MeetingListRequest::~MeetingListRequest() = default;
MeetingAccount::~MeetingAccount() = default;
TelemetryRecord::~TelemetryRecord() = default;
FeatureSetManager::~FeatureSetManager() = default;
Account::~Account() = default;
PersonalRoomMeeting::~PersonalRoomMeeting() = default;

}  // namespace RQFSolvane
