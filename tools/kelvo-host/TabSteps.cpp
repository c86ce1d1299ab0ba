/*
 * Turns the Meetings tab's window into lines of text and prints them, or presses a header button
 * through the window objects. Lines equal to those printed last are replaced by one sentence.
 */
#include "TabSteps.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/MeetingsTab.h"
#include "tkl/TklWindow.h"
#include "win32/utf.h"

namespace demo {

namespace {
constexpr int kHeader = 20032;
}  // namespace

void printTab(HWND tab) {
    static std::vector<std::string> shown;  // what was printed last
    if (!tab || !IsWindow(tab)) {
        std::printf("   the tab: (no window)\n");
        return;
    }
    const std::vector<std::string> lines = host::describeMeetingsTab(host::readMeetingsTab(tab));
    if (lines == shown) {
        std::printf("   the tab shows what it showed before\n");
        return;
    }
    shown = lines;
    std::printf("   the tab as the user sees it:\n");
    for (const std::string& line : lines)
        std::printf("   | %s\n", line.c_str());
}

bool pressHeaderButton(HWND tab, int buttonId) {
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(tab);
    // Each lookup depends on the one before, so a null panel or header leads to a null button and
    // the answer false, with nothing pressed.
    QZ::CTklWin* header = panel ? panel->GetDlgItem(kHeader) : nullptr;
    QZ::CTklWin* button = header ? header->GetDlgItem(buttonId) : nullptr;
    if (!button || !button->IsWindowEnabled())
        return false;
    std::printf("   the user presses \"%s\"\n", win32::Utf16ToUtf8(button->GetTooltip()).c_str());
    button->Click();
    return true;
}

}  // namespace demo
