#include "ToastText.h"

#include "I18NHelper.h"
#include "StringHelper.h"

extern HINSTANCE g_hInstance;

std::u16string LoadToastText(UINT id) { return CI18NHelper::GetInstance()->GetString(g_hInstance, id); }

std::u16string LoadToastText(UINT id, const std::u16string& arg) {
    const std::u16string format = LoadToastText(id);
    // Only the first %s is filled: the argument itself is never read as a format.
    const size_t at = format.find(u"%s");
    if (at == std::u16string::npos)
        return format;
    std::u16string out = format.substr(0, at);
    out += arg;
    out.append(format, at + 2, std::u16string::npos);
    return out;
}
