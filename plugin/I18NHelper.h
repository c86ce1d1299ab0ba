// Localized texts of the module's string table, in the user-interface language.
#pragma once

#include <string>

#include "win32/types.h"

class CI18NHelper {
public:
    virtual ~CI18NHelper() = default;
    static CI18NHelper* GetInstance();
    // The text of the id, "" for an unknown id. module is the plug-in module's own handle.
    std::u16string GetString(HINSTANCE module, UINT id);
};
