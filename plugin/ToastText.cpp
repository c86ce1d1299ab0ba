/*
 * Fetches toast texts from the module's localized strings, handing over one argument where a text
 * takes it.
 */
#include "ToastText.h"

#include "TKLLocalizationHelper.h"

extern HINSTANCE g_hInstance;

std::u16string LoadToastText(UINT id) { return TKLLocalizationHelper::GetLocalizedCString(g_hInstance, id); }

std::u16string LoadToastText(UINT id, const std::u16string& arg) {
    return TKLLocalizationHelper::GetLocalizedCString(g_hInstance, id, arg);
}
