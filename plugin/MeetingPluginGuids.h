// The one class this module serves.
#pragma once

#include "win32/types.h"

// {11A18C81-D556-4D90-96AF-4D46043E9E5E}
inline constexpr CLSID CLSID_MeetingPlugin = {
    0x11A18C81, 0xD556, 0x4D90, {0x96, 0xAF, 0x4D, 0x46, 0x04, 0x3E, 0x9E, 0x5E}};
