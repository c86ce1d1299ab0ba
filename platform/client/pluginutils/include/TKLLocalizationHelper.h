// Localized text of a plug-in module: the window library's localized layout strings first, then the module's
// string table.
#pragma once

#include <string>

#include "win32/types.h"

#ifndef PLUGINUTILS_API
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

class PLUGINUTILS_API TKLLocalizationHelper {
public:
    // The text of the id, "" when neither has it.
    static std::u16string GetLocalizedCString(HINSTANCE module, UINT id);
    // The same with its first "%s" replaced by arg; "%%" stands for one '%', anything else is kept as it is.
    static std::u16string GetLocalizedCString(HINSTANCE module, UINT id, const std::u16string& arg);
};
