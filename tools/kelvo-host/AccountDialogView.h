// What the user sees of the meeting-account dialog, read from its windows: the site text, the user fields, the red
// message, the busy prompt and the four buttons. The demo prints it; the account tests compare it.
#pragma once

#include <windows.h>

#include <string>

#include "tkl/TklWindow.h"
#include "win32/testing.h"

namespace accountview {

inline constexpr int kDialogLayout = 31014;
inline constexpr int kPromptLayout = 31062;

enum Control {
    kSiteEdit = 31033,
    kDropList = 31041,
    kUserName = 31038,
    kPassword = 31039,
    kError = 31072,
    kAnimation = 31075,
    kWaitText = 40258,
    kOK = 31034,
    kEdit = 31035,
    kDelete = 31036,
    kCancel = 31037,
    kYes = 31068,
    kNo = 31069,
};

// The shown window made from that layout, else null.
inline QZ::CTklWin* FindLayoutWindow(int layoutId) {
    for (HWND h : win32::LiveWindows()) {
        QZ::CTklWin* w = QZ::CTklWin::FromHWND(h);
        if (w && w->GetElementID() == layoutId && w->IsWindowVisible())
            return w;
    }
    return nullptr;
}

inline QZ::CTklWin* Dialog() { return FindLayoutWindow(kDialogLayout); }
inline QZ::CTklWin* Prompt() { return FindLayoutWindow(kPromptLayout); }

inline std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct View {
    bool open = false;
    // "choice" (a listed site is chosen), "add" (a site is typed), "edit" (new credentials for the shown site),
    // "busy" (a request is out) or "fixed" (the site stays as it is while the user details are typed).
    std::string state;
    std::string site;
    bool siteEnabled = false;
    bool siteReadOnly = false;
    bool userShown = false;
    std::string userName;
    std::string message;  // the red text while it shows, else empty
    bool waiting = false;  // "Please wait..." shows
    // OK, Edit, Delete, Cancel: 'E' shown and enabled, 'd' shown and disabled, '-' hidden.
    std::string buttons;
};

inline char ButtonState(QZ::CTklWin* dialog, int id) {
    QZ::CTklWin* b = dialog->GetDlgItem(id);
    if (!b || !b->IsWindowVisible())
        return '-';
    return b->IsWindowEnabled() ? 'E' : 'd';
}

inline View Read() {
    View v;
    QZ::CTklWin* d = Dialog();
    if (!d)
        return v;
    v.open = true;
    QZ::CTklWin* site = d->GetDlgItem(kSiteEdit);
    QZ::CTklWin* user = d->GetDlgItem(kUserName);
    QZ::CTklWin* error = d->GetDlgItem(kError);
    QZ::CTklWin* wait = d->GetDlgItem(kWaitText);
    if (site) {
        v.site = Utf8(site->GetText());
        v.siteEnabled = site->IsWindowEnabled();
        v.siteReadOnly = site->IsReadOnly();
    }
    if (user) {
        v.userShown = user->IsWindowVisible();
        v.userName = Utf8(user->GetText());
    }
    if (error && error->IsWindowVisible())
        v.message = Utf8(error->GetText());
    v.waiting = wait && wait->IsWindowVisible();
    for (int id : {kOK, kEdit, kDelete, kCancel})
        v.buttons += ButtonState(d, id);
    if (v.waiting || v.buttons == "dddd" || v.buttons == "d--d")
        v.state = "busy";
    else if (v.siteReadOnly && v.siteEnabled && !v.userShown)
        v.state = "choice";
    else if (!v.siteEnabled && v.userShown)
        v.state = v.buttons[1] == '-' && v.buttons[2] == '-' ? "edit" : "fixed";
    else
        v.state = "add";
    return v;
}

inline std::string Describe(const View& v) {
    if (!v.open)
        return "dialog closed";
    std::string out = v.state + ": site \"" + v.site + "\"" + (v.siteEnabled ? "" : " (disabled)");
    if (v.userShown)
        out += ", username \"" + v.userName + "\" and password";
    if (v.waiting)
        out += ", Please wait...";
    if (!v.message.empty())
        out += ", message \"" + v.message + "\"";
    static const char* kNames[] = {"OK", "Edit", "Delete", "Cancel"};
    out += ", buttons";
    for (int i = 0; i < 4; ++i) {
        if (v.buttons[static_cast<size_t>(i)] == '-')
            continue;
        out += std::string(" ") + kNames[i] + (v.buttons[static_cast<size_t>(i)] == 'E' ? "" : "(off)");
    }
    return out;
}

// The user's actions on the dialog's controls.
inline void Click(int id) {
    if (QZ::CTklWin* d = Dialog())
        if (QZ::CTklWin* c = d->GetDlgItem(id))
            c->Click();
}

inline void ClickPrompt(int id) {
    if (QZ::CTklWin* p = Prompt())
        if (QZ::CTklWin* c = p->GetDlgItem(id))
            c->Click();
}

// Replaces an edit's text as the user does: focus, select all, type.
inline void Type(int id, const std::u16string& text) {
    QZ::CTklWin* d = Dialog();
    QZ::CTklWin* c = d ? d->GetDlgItem(id) : nullptr;
    if (!c)
        return;
    c->SetFocus();
    c->SendMessage(EM_SETSEL, 0, -1);
    c->SendMessage(WM_CHAR, u'\b', 0);
    c->TypeText(text);
}

// A key that the focused control passes to the dialog (Enter, Esc, and letters in the read-only site list).
inline void Key(char16_t key) {
    QZ::CTklWin* d = Dialog();
    if (!d)
        return;
    HWND focus = ::GetFocus();
    QZ::CTklWin* target = focus ? QZ::CTklWin::FromHWND(focus) : nullptr;
    if (target && target != d && (key == u'\r' || key == 27 || key == u'\t'))
        target->SendMessage(WM_CHAR, key, 0);
    else
        d->SendMessage(WM_CHAR, key, 0);
}

// Opens the drop list and picks an entry, as a click on the list button and one on the entry do.
inline bool Pick(int index) {
    QZ::CTklWin* d = Dialog();
    QZ::CTklWin* list = d ? d->GetDlgItem(kDropList) : nullptr;
    if (!list)
        return false;
    if (!list->IsDroppedDown())
        list->Click();
    return list->PickItem(index);
}

// Closes the topmost of the prompt and the dialog with its close box; queued a few times after a script, it ends
// whatever the script left open.
inline void CloseTopmost() {
    if (QZ::CTklWin* p = Prompt())
        p->SendMessage(WM_CLOSE);
    else if (QZ::CTklWin* d = Dialog())
        d->SendMessage(WM_CLOSE);
}

inline std::vector<std::string> ListEntries() {
    std::vector<std::string> out;
    QZ::CTklWin* d = Dialog();
    QZ::CTklWin* list = d ? d->GetDlgItem(kDropList) : nullptr;
    if (list)
        for (const std::u16string& item : list->GetItems())
            out.push_back(Utf8(item));
    return out;
}

}  // namespace accountview
