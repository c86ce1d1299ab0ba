#include "InstantMeetingDlgOpening.h"

#include <atlbase.h>
#include <atlwin.h>

#include "IPluginRuntime.h"
#include "InstantMeetingController.h"
#include "PluginLog.h"

void CenterInstantMeetingDlg(HWND dialog) {
    ATL::CWindow window(dialog);
    window.CenterWindow();
}

void SetInstantMeetingDlgCaption(HWND dialog) {
    IPluginRuntime* runtime = CInstantMeetingController::GetInstance()->m_pRuntime;
    if (!runtime)
        return;
    const std::u16string product = runtime->GetProductName();
    ::SetWindowTextW(dialog, product.c_str());
}

void SetInstantMeetingDlgIcons(HWND dialog) {
    IPluginRuntime* runtime = CInstantMeetingController::GetInstance()->m_pRuntime;
    if (!runtime)
        return;
    HMODULE module = nullptr;
    int resourceId = 0;
    if (FAILED(runtime->GetIconResource(u"MainIcon", &module, &resourceId)))
        return;
    (void)dialog;
}

void InstantMeetingDlgLog(const char* sourceFile, int line, const char* function, const std::string& text) {
    if (!CInstantMeetingController::GetInstance()->m_pRuntime)
        return;
    PluginLog(3, sourceFile, line, function, text);
}
