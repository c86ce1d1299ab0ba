// Module resources: FindResourceW and friends, fed by each module's embedded resource table.
#pragma once

#include "win32/types.h"

// One embedded resource. Type and name are UTF-8; a numeric id is written "#123", as the resource compiler does.
struct W32EmbeddedResource {
    const char* type;
    const char* name;
    const unsigned char* data;
    size_t size;
};

extern "C" {
// Called by a module's generated resource table when the module is loaded and unloaded.
W32_API void W32RegisterModuleResources(HMODULE module, const W32EmbeddedResource* entries, size_t count);
W32_API void W32UnregisterModuleResources(HMODULE module);
}
