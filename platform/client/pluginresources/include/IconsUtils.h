// Icons of a module's resources, as the client's resource library gives them to dialogs (WM_SETICON).
#pragma once

#include "win32/types.h"

#ifndef PLUGINRESOURCES_API
#define PLUGINRESOURCES_API __attribute__((visibility("default")))
#endif

namespace pluginresources {

class PLUGINRESOURCES_API IconsUtils {
public:
    // The icon resource id of the module (an RT_GROUP_ICON or RT_ICON resource) in the big (1) or the small (0)
    // size; null when the module has no such resource, for another size, or while that size is made to fail. The
    // same icon and size give the same handle for the life of the process.
    static HICON GetResourceIcon(HMODULE module, int resourceId, int size);

    // Test controls: makes one size fail (or load again); which icon a handle stands for (false for one not made
    // here).
    static void FailSize(int size, bool fail);
    static bool Describe(HICON icon, HMODULE* module, int* resourceId, int* size);
};

}  // namespace pluginresources
