// Dialogs built from layouts: creation, the modal loop and the modal-dialog map.
#include <map>

#include "tkl/TklWindow.h"
#include "tkl_internal.h"

namespace QZ {

namespace {

struct ModalEntry {
    bool running = false;
    bool ended = false;
    bool initialising = false;  // inside its WM_INITDIALOG
    INT_PTR result = -1;
    IAsyncDialogHandler* handler = nullptr;
    HWND disabledOwner = nullptr;  // the top-level window the loop disabled, until it is enabled again
};

std::map<HWND, ModalEntry>& Modal() {
    static auto* map = new std::map<HWND, ModalEntry>;
    return *map;
}

}  // namespace

namespace detail {
void ForgetModal(HWND hwnd) {
    auto it = Modal().find(hwnd);
    // A running loop keeps its entry so that it can read the result; it ends because the window is gone.
    if (it != Modal().end() && !it->second.running) Modal().erase(it);
}

void BeginDialogInit(HWND hwnd) { Modal()[hwnd].initialising = true; }

void EndDialogInit(HWND hwnd) {
    auto it = Modal().find(hwnd);
    if (it == Modal().end()) return;
    it->second.initialising = false;
    if (!it->second.ended) Modal().erase(it);  // an EndDialog made during WM_INITDIALOG stays for DoDialogBox
}
}  // namespace detail

HWND CTklWindowHelper::CreateDlg(TklWinHandle* windowOut, HWND* hwndOut, LPCWSTR, CChain* chain, HINSTANCE module,
                                 int layoutId, HWND owner, LPARAM param, DWORD) {
    HWND local = nullptr;
    HWND* out = hwndOut ? hwndOut : &local;
    const detail::Layout* layout = detail::FindLayout(module, layoutId);
    if (!layout) {
        *out = nullptr;
        return nullptr;
    }
    const bool child = (layout->style & WS_CHILD) != 0;
    CTklWin* win = detail::CreateFromElement(*layout, module, owner, child, chain, out, layout->caption, param, true);
    if (!win) {
        if (windowOut) windowOut->reset();
        *out = nullptr;
        return nullptr;
    }
    if (windowOut) *windowOut = TklWinHandle(win);
    return win->GetHWND();
}

HWND CTklWindowHelper::CreateDlg(CTklWindow* windowOut, HWND* hwndOut, LPCWSTR name, CChain* chain, HINSTANCE module,
                                 int layoutId, HWND owner, LPARAM param, DWORD flags) {
    return CreateDlg(windowOut ? &windowOut->m_hWin : nullptr, hwndOut, name, chain, module, layoutId, owner, param,
                     flags);
}

INT_PTR CTklWindowHelper::DoDialogBox(HWND hwnd, HWND owner, int) {
    if (!IsWindow(hwnd)) return -1;
    ModalEntry& entry = Modal()[hwnd];
    if (entry.running) return -1;
    if (entry.ended) {
        // Ended inside WM_INITDIALOG: the dialog is never shown and its owner never disabled.
        const INT_PTR result = entry.result;
        Modal().erase(hwnd);
        DestroyWindow(hwnd);
        return result;
    }
    entry.running = true;
    // A dialog over a child window disables the child's top-level window.
    HWND top = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (top && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        entry.disabledOwner = top;
    }
    ShowWindow(hwnd, SW_SHOW);
    W32RunModalLoop(hwnd, entry.ended);
    INT_PTR result = -1;
    HWND stillDisabled = nullptr;
    auto it = Modal().find(hwnd);
    if (it != Modal().end()) {
        result = it->second.ended ? it->second.result : -1;
        stillDisabled = it->second.disabledOwner;
        it->second.running = false;
    }
    // Ended by its window going away rather than by EndDialog: the owner comes back now.
    if (stillDisabled && IsWindow(stillDisabled)) EnableWindow(stillDisabled, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Modal().erase(hwnd);
    if (stillDisabled && IsWindow(stillDisabled) && GetActiveWindow() != stillDisabled) SetActiveWindow(stillDisabled);
    return result;
}

BOOL CTklWindowHelper::EndDialog(HWND hwnd, INT_PTR result, IAsyncDialogHandler* handler) {
    auto it = Modal().find(hwnd);
    if (it != Modal().end() && it->second.initialising && !it->second.running) {
        it->second.ended = true;
        it->second.result = result;
        if (handler) it->second.handler = handler;
        return TRUE;
    }
    if (it == Modal().end() || !it->second.running) {
        // A dialog that is not modal ends by going away.
        if (IsWindow(hwnd)) return DestroyWindow(hwnd);
        return FALSE;
    }
    if (handler) it->second.handler = handler;
    it->second.result = result;
    if (it->second.ended) return TRUE;
    it->second.ended = true;
    // As Windows orders it, all before the loop returns and the window is destroyed: the owner enabled, the
    // focus back on the dialog itself, the dialog hidden (no WM_SHOWWINDOW), the owner activated.
    HWND disabled = it->second.disabledOwner;
    it->second.disabledOwner = nullptr;
    if (disabled && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) SetFocus(hwnd);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (GetActiveWindow() == hwnd) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (!owner) owner = disabled;
        if (owner && IsWindow(owner)) SetForegroundWindow(owner);
    }
    return TRUE;
}

void CTklWindowHelper::SetAsyncDialogHandler(HWND hwnd, IAsyncDialogHandler* handler) {
    if (IsWindow(hwnd)) Modal()[hwnd].handler = handler;
}

void CTklWindowHelper::RemoveSelfFromModalDialogMap() {
    CTklWin* win = detail::CurrentWindow();
    if (!win) return;
    auto it = Modal().find(win->GetHWND());
    if (it == Modal().end()) return;
    if (it->second.running) {
        it->second.handler = nullptr;  // the loop still reads its end; the handler must not be asked any more
        return;
    }
    Modal().erase(it);
}

bool CTklWindowHelper::IsInModalDialogMap(HWND hwnd) {
    auto it = Modal().find(hwnd);
    return it != Modal().end() && it->second.running && !it->second.ended;
}

void CTklWindowHelper::EndAllModalDialogs(INT_PTR result) {
    std::vector<std::pair<HWND, IAsyncDialogHandler*>> running;
    for (auto& [h, e] : Modal()) {
        if (e.running && !e.ended) running.emplace_back(h, e.handler);
    }
    for (auto& [h, handler] : running) {
        if (handler) handler->OnAsyncEndDialog(static_cast<int>(result));
        else EndDialog(h, result, nullptr);
    }
}

}  // namespace QZ
