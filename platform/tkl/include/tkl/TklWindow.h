// Windows of the window library: window objects, handles, message chains and dialogs built from layouts.
#pragma once

#include <string>
#include <vector>

#include "tkl/TklApp.h"

namespace rqf {
class SecureString;
}

// Library messages.
#ifndef WM_TKL_DPICHANGED
#define WM_TKL_DPICHANGED 0x8159
#endif
#define TKLM_SETPICTURE 0x8136      // wParam picture id, lParam module handle
#define TKLM_SETTOOLTIP 0x813D      // wParam 0, lParam text or null
#define TKLM_GETSECURETEXT 0x04CA   // wParam 0, lParam rqf::SecureString* to fill
#define TKLM_TREE_HITTEST 0x812C    // lParam POINT* (client) -> tree item or 0
#define TKLM_TREE_DRAWITEM 0x8168   // lParam TklTreeDrawRecord*
#define TKLM_TREE_DRAG_FIRST 0x8172
#define TKLM_TREE_DRAG_LAST 0x8175
#define TKLM_TREE_SUBITEMCLICK 0x8170  // posted to the tree: wParam the clicked sub-item's id
#define TKLM_GETHOSTWINDOW 0x0467   // the search placeholder: the HWND that hosts the search control

namespace QZ {

class CChain;
class CTklWin;

// The library's DPI of a window: dots per inch first, then the scale in percent.
struct TklDpi {
    int dpi = 96;
    int percent = 100;
    operator int() const { return dpi; }  // NOLINT: read as a plain value
};

// The library's window object behind an HWND. Only the library makes and deletes them; hold them through
// TklWinHandle, which tells whether the window is still alive.
class TKL_API CTklWin {
public:
    // The window object of a live library window, else null.
    static CTklWin* FromHWND(HWND hwnd);
    static bool IsAlive(const CTklWin* win);

    HWND GetHWND() const { return m_hwnd; }
    HINSTANCE GetModule() const { return m_module; }
    int GetCtrlID() const { return m_ctrlId; }
    int GetElementID() const { return m_elementId; }
    const std::string& GetKind() const { return m_kind; }
    CTklWin* GetParent() const;
    // The descendant with that control id (depth first), else null.
    CTklWin* GetDlgItem(int ctrlId) const;
    std::vector<CTklWin*> GetChildren() const;

    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    void SetFocus();
    BOOL IsFocus() const;
    void UpdateWindow();
    BOOL DestroyWindow();
    BOOL SetWindowTextW(LPCWSTR text);
    int GetWindowTextW(LPWSTR out, int max) const;
    std::u16string GetText() const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Window rectangle in the coordinates MoveWindow takes (the parent's client area; the screen for top-level).
    BOOL GetWindowRect(LPRECT rect) const;
    BOOL GetClientRect(LPRECT rect) const;
    HFONT GetFont() const;
    // A DC of the window, with the window's font selected when withFont is set; give it back with ReleaseDC.
    HDC GetDC(BOOL withFont = FALSE);
    void ReleaseDC(HDC hdc);
    TklDpi GetDpi() const;
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // What the control shows, for drawing and for tests.
    int GetPicture() const { return m_picture; }
    int GetBkPicture() const { return m_bkPicture; }
    const std::u16string& GetTooltip() const { return m_tooltip; }
    int GetCheck() const { return m_check; }
    int GetState() const { return m_state; }
    bool IsAnimating() const { return m_playing; }
    int GetPlayCount() const { return m_playCount; }
    bool IsReadOnly() const { return m_readOnly; }
    const std::u16string& GetLink() const { return m_link; }
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }
    UINT GetFormat() const { return m_format; }
    const std::vector<std::u16string>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_curSel; }
    // The rectangle of the layout element at 96 dpi (relative to the parent).
    RECT GetLayoutRect() const { return m_layoutRect; }
    // The user's action on the control as the control itself answers it: a click of a button, check box, radio or
    // hyperlink (WM_COMMAND BN_CLICKED to the parent), typing into an edit (text then EN_CHANGE).
    void Click();
    void TypeText(const std::u16string& text);
    // A combo button's drop-down list: open after a click (CBN_DROPDOWN first) until an entry is picked, the
    // button is clicked again or CB_SHOWDROPDOWN closes it (CBN_CLOSEUP). Picking selects the entry, sends
    // CBN_SELCHANGE, puts its text into the button's edit (layout "buddy", with EN_CHANGE) and closes the list;
    // false when the list is not open or has no such entry.
    bool IsDroppedDown() const;
    bool PickItem(int index);

protected:
    CTklWin() = default;
    virtual ~CTklWin();

private:
    friend struct TklWinAccess;
    HWND m_hwnd = nullptr;
    HINSTANCE m_module = nullptr;
    int m_ctrlId = 0;
    int m_elementId = 0;
    std::string m_kind;
    RECT m_layoutRect{};
    int m_picture = 0;
    int m_bkPicture = 0;
    std::u16string m_tooltip;
    std::u16string m_link;
    int m_check = 0;
    int m_state = 0;
    bool m_playing = false;
    int m_playCount = 0;
    bool m_readOnly = false;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    COLORREF m_linkColor = 0;
    bool m_hasBkColor = false;
    UINT m_format = 0;
    HFONT m_font = nullptr;
    LOGFONTW m_logFont{};
    int m_fontPoints = 9;
    int m_fontWeight = 400;
    bool m_fontItalic = false;
    std::u16string m_fontFace;
    std::vector<std::u16string> m_items;
    int m_curSel = -1;
    CChain* m_chainHead = nullptr;
    int m_dispatchDepth = 0;
    bool m_destroyed = false;
};

// A handle to a library window object that knows whether the window still exists.
class TKL_API TklWinHandle {
public:
    TklWinHandle() = default;
    TklWinHandle(CTklWin* win);  // NOLINT: wraps like a pointer
    bool isValid() const;
    CTklWin* get() const { return isValid() ? m_win : nullptr; }
    CTklWin* operator->() const { return m_win; }
    operator CTklWin*() const { return get(); }
    HWND GetHWND() const { return isValid() ? m_hwnd : nullptr; }
    void reset() {
        m_win = nullptr;
        m_hwnd = nullptr;
    }

private:
    CTklWin* m_win = nullptr;
    HWND m_hwnd = nullptr;
};

// A link of a window's message chain. The newest link sees a message first; what it leaves goes to the next link
// and in the end to the library's own processing of the control (painting, control behaviour, default handling).
class TKL_API CChain {
public:
    CChain() = default;
    CChain(const CChain&) = delete;
    CChain& operator=(const CChain&) = delete;
    virtual ~CChain();

    // Leaves the chain of the window; nothing when not attached.
    void Detach();
    bool IsAttached() const { return m_win != nullptr; }
    CTklWin* GetChainWindow() const { return m_win; }

    // Called by the library with the message for this link.
    virtual bool DispatchChain(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                               DWORD mapId) = 0;

    // The next link's answer: the following links and the library's processing. True when handled.
    bool NextProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId = 0);

private:
    friend struct TklWinAccess;
    CTklWin* m_win = nullptr;
    CChain* m_next = nullptr;
};

// A chain link whose message map takes the window as T: QZ::CTklWin* or HWND.
template <class T>
class CMessageChainT : public CChain {
public:
    using MsgMapWindow = T;
    virtual bool ProcessWindowMessage(T window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) = 0;

    bool DispatchChain(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                       DWORD mapId) override {
        if constexpr (std::is_same_v<T, HWND>) {
            return ProcessWindowMessage(win ? win->GetHWND() : nullptr, msg, wParam, lParam, result, mapId);
        } else {
            return ProcessWindowMessage(win, msg, wParam, lParam, result, mapId);
        }
    }
};

// A window object of the plug-in's side: a handle to the library window plus the operations on it.
class TKL_API CTklWindow {
public:
    CTklWindow() = default;
    CTklWindow(CTklWin* win) : m_hWin(win) {}  // NOLINT: wraps like the handle
    virtual ~CTklWindow() = default;

    TklWinHandle m_hWin;

    // Creates the layout element (or layout) with that id, with its children, as a child of parent; the chain,
    // when given, is attached to the new window. Null for an id the module's layouts do not hold.
    static CTklWin* CreateDlgItem(CTklWin* parent, int layoutItemId, CChain* chain = nullptr);
    static CTklWin* CreateDlgItem(HWND parent, int layoutItemId, CChain* chain = nullptr);
    // Creates a layout of the module as a child window of parent.
    static CTklWin* CreateDlgItemEx(CTklWin* parent, HINSTANCE module, int layoutId, CChain* chain = nullptr);
    static CTklWin* CreateDlgItemEx(HWND parent, HINSTANCE module, int layoutId, CChain* chain = nullptr);

    // Attaches the chain to this object's window; FALSE without a window.
    BOOL SubclassWindow(CChain* chain);
    void Attach(CTklWin* win) { m_hWin = win; }
    CTklWin* GetTklWin() const { return m_hWin.get(); }
    bool IsValid() const { return m_hWin.isValid(); }

    CTklWin* GetDlgItem(int ctrlId) const { return IsValid() ? m_hWin->GetDlgItem(ctrlId) : nullptr; }
    BOOL ShowWindow(int command) { return IsValid() ? m_hWin->ShowWindow(command) : FALSE; }
    BOOL EnableWindow(BOOL enable) { return IsValid() ? m_hWin->EnableWindow(enable) : FALSE; }
    BOOL IsWindowVisible() const { return IsValid() ? m_hWin->IsWindowVisible() : FALSE; }
    void SetFocus() {
        if (IsValid()) m_hWin->SetFocus();
    }
    BOOL IsFocus() const { return IsValid() ? m_hWin->IsFocus() : FALSE; }
    void UpdateWindow() {
        if (IsValid()) m_hWin->UpdateWindow();
    }
    BOOL DestroyWindow() { return IsValid() ? m_hWin->DestroyWindow() : FALSE; }
    BOOL SetWindowTextW(LPCWSTR text) { return IsValid() ? m_hWin->SetWindowTextW(text) : FALSE; }
    int GetWindowTextW(LPWSTR out, int max) const { return IsValid() ? m_hWin->GetWindowTextW(out, max) : 0; }
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) {
        return IsValid() ? m_hWin->MoveWindow(x, y, w, h, repaint) : FALSE;
    }
    BOOL GetWindowRect(LPRECT rect) const { return IsValid() ? m_hWin->GetWindowRect(rect) : FALSE; }
    BOOL GetClientRect(LPRECT rect) const { return IsValid() ? m_hWin->GetClientRect(rect) : FALSE; }
    HFONT GetFont() const { return IsValid() ? m_hWin->GetFont() : nullptr; }
    HDC GetDC(BOOL withFont = FALSE) { return IsValid() ? m_hWin->GetDC(withFont) : nullptr; }
    void ReleaseDC(HDC hdc) {
        if (IsValid()) m_hWin->ReleaseDC(hdc);
    }
    TklDpi GetDpi() const { return IsValid() ? m_hWin->GetDpi() : TklDpi{}; }
    HWND GetHWND() const { return m_hWin.GetHWND(); }
    HINSTANCE GetModule() const { return IsValid() ? m_hWin->GetModule() : nullptr; }

    // Where the last left or right button press on this window hit: the tree item under it (0 for none) and the
    // point in client coordinates. FALSE when no press was seen.
    BOOL GetMouseDownHitInfo(HANDLE* item, POINT* point) const;
};

// Asked by the library to end a modal dialog (for example when the library is terminated while it runs).
class IAsyncDialogHandler {
public:
    virtual void OnAsyncEndDialog(int result) = 0;

protected:
    ~IAsyncDialogHandler() = default;
};

class TKL_API CTklWindowHelper {
public:
    // Creates a dialog from the layout: a child of owner when the layout's style says so, else a top-level window
    // owned by owner. The chain gets every message; WM_INITDIALOG (wParam 0, lParam param) arrives before this
    // returns. The window is not shown. Null when the layout is unknown or the window could not be made.
    static HWND CreateDlg(CTklWindow* windowOut, HWND* hwndOut, LPCWSTR name, CChain* chain, HINSTANCE module,
                          int layoutId, HWND owner, LPARAM param, DWORD flags);
    static HWND CreateDlg(TklWinHandle* windowOut, HWND* hwndOut, LPCWSTR name, CChain* chain, HINSTANCE module,
                          int layoutId, HWND owner, LPARAM param, DWORD flags);

    // Runs the dialog modally (owner disabled, a nested message loop) until EndDialog or until its window is
    // destroyed; then destroys the window when it is still there. Returns the EndDialog result (-1 without one).
    static INT_PTR DoDialogBox(HWND hwnd, HWND owner, int flag);
    static BOOL EndDialog(HWND hwnd, INT_PTR result, IAsyncDialogHandler* handler = nullptr);
    // The handler that the library asks when it must end the dialog itself.
    static void SetAsyncDialogHandler(HWND hwnd, IAsyncDialogHandler* handler);
    // Leaves the modal-dialog map: the window whose message is being handled now.
    static void RemoveSelfFromModalDialogMap();
    static bool IsInModalDialogMap(HWND hwnd);
    // Asks every running modal dialog with a handler to end.
    static void EndAllModalDialogs(INT_PTR result);
};

// A link button on a hyperlink control: its clicks reach the parent as WM_COMMAND with the control's id.
class TKL_API CTklUrlButton : public CTklWindow {
public:
    BOOL Attach(CTklWin* control);
    const std::u16string& GetUrl() const { return m_url; }
    std::u16string GetLinkText() const;

private:
    std::u16string m_url;
};

// Bases of owner-drawn controls: the library's button and static windows.
template <class TBase>
class CTklButtonT : public TBase {
public:
    int GetCheck() const { return this->IsValid() ? this->m_hWin->GetCheck() : 0; }
    void SetCheck(int check) {
        if (this->IsValid()) this->m_hWin->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0);
    }
};

template <class TBase>
class CTklStaticT : public TBase {};

}  // namespace QZ
