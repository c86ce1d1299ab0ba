// Selection contexts as the host builds them for its conversation toolbars: one item per participant, the
// participant's address as the item's third text, and the conversation's id as "IntegratedConversationId".
#pragma once

#include <string>
#include <vector>

#include "KelvoHost.h"
#include "host/HostApi.h"

namespace host {

// No property for a conversation id below 0; no items for no participants. Addresses are UTF-8.
HOST_API KelvoSelectionContextPtr chatContext(int conversationId, const std::vector<std::string>& participants);

}  // namespace host
