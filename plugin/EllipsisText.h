// Names fitted to a width for the chat dialogs' texts.
#pragma once

#include <functional>
#include <string>

// Cuts the name one character at a time from its end while it is wider than the limit (measure gives the width of
// a text), down to three characters, then ends what is left with "..." in place of its last three characters.
// With fewer than three characters left the result is the first character and "..." ("..." for an empty name).
std::u16string FitNameWithEllipsis(std::u16string name, int limit, const std::function<int(const std::u16string&)>& measure);
