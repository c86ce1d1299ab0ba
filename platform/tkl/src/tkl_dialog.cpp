// Dialogs built from layouts: creation, the modal loop and the modal-dialog map.
#include <map>

#include "tkl/TklWindow.h"
#include "tkl_internal.h"

namespace QZ {

namespace {

struct ModalEntry {
    bool running = false;
    bool ended = false;
    INT_PTR result = -1;
    IAsyncDialogHandler* handler = nullptr;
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
    entry.running = true;
    entry.ended = false;
    const bool ownerWasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    W32RunModalLoop(hwnd, entry.ended);
    INT_PTR result = -1;
    auto it = Modal().find(hwnd);
    if (it != Modal().end()) {
        result = it->second.ended ? it->second.result : -1;
        it->second.running = false;
    }
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Modal().erase(hwnd);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

BOOL CTklWindowHelper::EndDialog(HWND hwnd, INT_PTR result, IAsyncDialogHandler* handler) {
    auto it = Modal().find(hwnd);
    if (it == Modal().end() || !it->second.running) {
        // A dialog that is not modal ends by going away.
        if (IsWindow(hwnd)) return DestroyWindow(hwnd);
        return FALSE;
    }
    if (handler) it->second.handler = handler;
    it->second.ended = true;
    it->second.result = result;
    ShowWindow(hwnd, SW_HIDE);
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
