/*
 * Shortens a name by measuring it again after each removed character, with i kept at the index of
 * the last one.
 */
#include "EllipsisText.h"

std::u16string FitNameWithEllipsis(std::u16string name, int limit,
                                   const std::function<int(const std::u16string&)>& measure) {
    int i = static_cast<int>(name.size()) - 1;
    int width = measure(name);
    while (limit < width && i >= 2) {
        if (i < static_cast<int>(name.size()))
            name.erase(static_cast<size_t>(i), 1);
        --i;
        width = measure(name);
    }
    if (i < 2)
        return name.empty() ? std::u16string(u"...") : name.substr(0, 1) + u"...";
    // Since i is the last index, three characters make way for the dots. A name that fits at once
    // is cut too: "abcdef" has i = 5 and gives "abc...".
    return name.substr(0, static_cast<size_t>(i - 2)) + u"...";
}
