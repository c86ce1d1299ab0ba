#include "PluginDialogFrame.h"

#include <atlbase.h>
#include <atlwin.h>

#include "IPluginRuntime.h"

void InitPluginDialogFrame(HWND dialog, IPluginRuntime* runtime) {
    ATL::CWindow window(dialog);
    window.CenterWindow();
    if (!runtime)
        return;
    const std::u16string product = runtime->GetProductName();
    ::SetWindowTextW(dialog, product.empty() ? nullptr : product.c_str());
}
