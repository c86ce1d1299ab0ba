// The toasts' texts: the plug-in module's localized text of an id, with its %s filled in where it has one.
#pragma once

#include <string>

#include "win32/types.h"

std::u16string LoadToastText(UINT id);
std::u16string LoadToastText(UINT id, const std::u16string& arg);
