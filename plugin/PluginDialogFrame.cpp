/*
 * Prepares a dialog in one pass: the position needs no runtime and comes first, then the caption
 * and icons that the runtime supplies.
 */
#include "PluginDialogFrame.h"

#include <atlbase.h>
#include <atlwin.h>

#include "IPluginRuntime.h"
#include "IconsUtils.h"

void InitPluginDialogFrame(HWND dialog, IPluginRuntime* runtime) {
    ATL::CWindow window(dialog);
    window.CenterWindow();
    if (!runtime)
        return;
    const std::u16string product = runtime->GetProductName();
    ::SetWindowTextW(dialog, product.empty() ? nullptr : product.c_str());
    // GetIconResource answers through these two and its own result isn't looked at, so they start
    // as null and 0.
    HMODULE module = nullptr;
    int resourceId = 0;
    runtime->GetIconResource(u"MainIcon", &module, &resourceId);
    HICON big = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 1);
    HICON small = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 0);
    if (big && small) {
        ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
}
