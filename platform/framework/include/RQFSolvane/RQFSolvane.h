// Every framework interface the plug-in uses.
#pragma once

#include "RQFSolvane/ChangeNotifier.h"
#include "RQFSolvane/ConfigService.h"
#include "RQFSolvane/ContactService.h"
#include "RQFSolvane/ConversationService.h"
#include "RQFSolvane/InstantMessageConversationService.h"
#include "RQFSolvane/MeetingCallback.h"
#include "RQFSolvane/MeetingService.h"
#include "RQFSolvane/PresenceService.h"
#include "RQFSolvane/ServiceFactory.h"
#include "RQFSolvane/SolvaneCallback.h"
#include "RQFSolvane/SolvaneService.h"
#include "RQFSolvane/SystemService.h"
#include "RQFSolvane/TelemetryService.h"
#include "RQFSolvane/TelephonyService.h"
