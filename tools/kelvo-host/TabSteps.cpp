#include "TabSteps.h"

#include <cstdio>
#include <string>

#include "host/MeetingsTab.h"
#include "tkl/TklWindow.h"
#include "win32/utf.h"

namespace demo {

namespace {
constexpr int kHeader = 20032;
}  // namespace

void printTab(HWND tab) {
    if (!tab || !IsWindow(tab)) {
        std::printf("   the tab: (no window)\n");
        return;
    }
    std::printf("   the tab as the user sees it:\n");
    for (const std::string& line : host::describeMeetingsTab(host::readMeetingsTab(tab)))
        std::printf("   | %s\n", line.c_str());
}

bool pressHeaderButton(HWND tab, int buttonId) {
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(tab);
    QZ::CTklWin* header = panel ? panel->GetDlgItem(kHeader) : nullptr;
    QZ::CTklWin* button = header ? header->GetDlgItem(buttonId) : nullptr;
    if (!button || !button->IsWindowEnabled()) {
        std::printf("   the button %d is not there to press\n", buttonId);
        return false;
    }
    std::printf("   the user presses \"%s\"\n", win32::Utf16ToUtf8(button->GetTooltip()).c_str());
    button->Click();
    return true;
}

}  // namespace demo
