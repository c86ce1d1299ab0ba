// The toasts' texts: the module's localized text of an id, with a %s filled in where the text has one.
#pragma once

#include <string>

#include "win32/types.h"

std::u16string LoadToastText(UINT id);
std::u16string LoadToastText(UINT id, const std::u16string& arg);
