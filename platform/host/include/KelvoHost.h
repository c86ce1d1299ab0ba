// Everything a plug-in includes of the host.
#pragma once

#include "IPluginRuntime.h"
#include "KelvoHostObjects.h"
#include "KelvoPluginInterfaces.h"
#include "KelvoSelectionContext.h"
