/*
 * Gives the instant-meeting dialogs their frame, icons and logging, using the plug-in runtime held
 * by the controller. Without a runtime, icons and log lines are skipped.
 */
#include "InstantMeetingDlgOpening.h"

#include "IPluginRuntime.h"
#include "IconsUtils.h"
#include "InstantMeetingController.h"
#include "PluginDialogFrame.h"
#include "PluginLog.h"

void InitInstantMeetingDlgFrame(HWND dialog) {
    InitPluginDialogFrame(dialog, CInstantMeetingController::GetInstance()->m_pRuntime);
    SetInstantMeetingDlgIcons(dialog);
}

void SetInstantMeetingDlgIcons(HWND dialog) {
    IPluginRuntime* runtime = CInstantMeetingController::GetInstance()->m_pRuntime;
    if (!runtime)
        return;
    HMODULE module = nullptr;
    int resourceId = 0;
    if (FAILED(runtime->GetIconResource(u"MainIcon", &module, &resourceId)))
        return;
    HICON big = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 1);
    HICON small = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 0);
    // Both sizes must load, otherwise neither is set and the window keeps the icons it has.
    if (!big || !small)
        return;
    ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void InstantMeetingDlgLog(const char* sourceFile, int line, const char* function, const std::string& text) {
    if (!CInstantMeetingController::GetInstance()->m_pRuntime)
        return;
    // The caller passes its own file, line and function, so the entry names the dialog code and
    // not this helper.
    PluginLog(3, sourceFile, line, function, text);
}
