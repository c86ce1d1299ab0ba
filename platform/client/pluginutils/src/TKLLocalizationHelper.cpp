/*
 * Loads localized strings from a module's resources and, in the second overload, puts one argument
 * into the text.
 */
#include "TKLLocalizationHelper.h"

#include "tkl/TklApp.h"

std::u16string TKLLocalizationHelper::GetLocalizedCString(HINSTANCE module, UINT id) {
    return QZ::CTklApp::LoadStringW(module, id);
}

// "%s: 100%%" with "Disk" becomes "Disk: 100%". A second %s stays as written, and so does a lone %
// at the end.
std::u16string TKLLocalizationHelper::GetLocalizedCString(HINSTANCE module, UINT id, const std::u16string& arg) {
    const std::u16string text = GetLocalizedCString(module, id);
    std::u16string out;
    out.reserve(text.size() + arg.size());
    bool filled = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            if (text[i + 1] == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
            // Only one argument is given, so only one place takes it.
            if (text[i + 1] == u's' && !filled) {
                // The argument is appended unscanned, so percent signs inside it stay literal.
                out += arg;
                filled = true;
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}
