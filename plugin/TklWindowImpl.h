// The plug-in's window templates over the window library: chain forwarding, DPI changes, detaching at the end of
// a window, and reference-counted dialog objects that live exactly as long as their window.
#pragma once

#include <windows.h>

#include <atlbase.h>
#include <atlwin.h>

#include "tkl/TklWindow.h"

namespace QZ {

// A library window object whose messages reach CX's map; what the map leaves goes down the chain.
template <class CX, class TBase = CTklWindow>
class CTklWindowImpl : public TBase, public CMessageChainT<CTklWin*> {
public:
    using MsgMapWindow = CTklWin*;

    bool ProcessWindowMessage(CTklWin* /*window*/, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        if (!this->m_hWin.isValid()) return false;
        const bool handled = this->NextProcessWindowMessage(msg, wParam, lParam, result, mapId);
        if (msg == WM_NCDESTROY) {
            CChain::Detach();
            this->m_hWin.reset();
        }
        return handled;
    }
};

// A dialog made by QZ::CTklWindowHelper::CreateDlg with this object as its chain.
template <class CX, class TBase = ATL::CWindow, class TWin = CTklWindow>
class CTklDialogImpl : public TBase, public CMessageChainT<HWND> {
public:
    using MsgMapWindow = HWND;

    // The dialog's library window (filled by CreateDlg when passed as its window out).
    TWin m_tklWin;

    bool ProcessWindowMessage(HWND /*window*/, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        if (!this->m_hWnd) return false;
        const int oldDpi = CurrentDpi();
        const bool handled = this->NextProcessWindowMessage(msg, wParam, lParam, result, mapId);
        if (msg == WM_DPICHANGED || msg == WM_TKL_DPICHANGED) {
            const int newDpi = CurrentDpi();
            if (newDpi != oldDpi) OnDpiChanged(newDpi, oldDpi);
        }
        if (msg == WM_NCDESTROY) {
            CTklWindowHelper::RemoveSelfFromModalDialogMap();
            CChain::Detach();
            this->m_hWnd = nullptr;
        }
        return handled;
    }

    virtual void OnDpiChanged(int /*newDpi*/, int /*oldDpi*/) {}

    virtual CTklWin* GetTklWin() { return CTklWin::FromHWND(this->m_hWnd); }

    virtual ~CTklDialogImpl() = default;

private:
    int CurrentDpi() {
        CTklWin* win = GetTklWin();
        return win ? static_cast<int>(win->GetDpi()) : 96;
    }
};

// A dialog object that deletes itself after the last message of its window. The creator sets m_nRef to 1 (the
// window's own reference) before creating the window, and calls Release when the creation fails.
template <class CX>
class CRefWindow : public CX {
public:
    using CX::CX;

    volatile LONG m_nRef = 0;

    bool ProcessWindowMessage(typename CX::MsgMapWindow window, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result, DWORD mapId) override {
        __atomic_add_fetch(&m_nRef, 1, __ATOMIC_SEQ_CST);
        bool handled = false;
        try {
            handled = CX::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
        } catch (...) {
            Release();
            throw;
        }
        Release();
        return handled;
    }

    // Lowers the count; below 1 with no window left, the object is deleted.
    LONG Release() {
        const LONG count = __atomic_sub_fetch(&m_nRef, 1, __ATOMIC_SEQ_CST);
        if (count < 1 && !this->m_hWnd) delete this;
        return count;
    }

    ~CRefWindow() override = default;
};

}  // namespace QZ

namespace meeting_plugin {

// A view attached to a layout item of a parent window.
template <class CX>
class CViewItem : public QZ::CTklWindowImpl<CX, QZ::CTklWindow> {
public:
    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        return QZ::CTklWindowImpl<CX, QZ::CTklWindow>::ProcessWindowMessage(window, msg, wParam, lParam, result,
                                                                             mapId);
    }

    virtual ~CViewItem() = default;

    // Creates the item as a child of parent and subclasses it with this view; FALSE (and no window) for an id
    // the layouts do not hold.
    virtual BOOL Create(QZ::CTklWin* parent, int layoutItemId) {
        this->m_hWin = QZ::CTklWindow::CreateDlgItem(parent, layoutItemId, nullptr);
        if (!this->m_hWin.isValid()) return FALSE;
        return this->SubclassWindow(this);
    }
};

}  // namespace meeting_plugin

// Window functions shared by the dialogs and views.

// The pixel height of a font of that point size at the DPI.
int ScaleByDpi(int points, int dpi);
HWND GetWindowHandleIfValid(const QZ::TklWinHandle& window);
BOOL SetWindowPosRect(HWND hwnd, const RECT& rect, UINT flags);
// Shows the layout picture on the control (the library's picture message with the control's module).
void SetControlPicture(QZ::CTklWin* control, int pictureId);
QZ::TklWinHandle GetDlgItemHandle(QZ::CTklWin* dialog, int ctrlId);
QZ::TklWinHandle GetDlgItemHandle(HWND dialog, int ctrlId);

namespace rqf {
class SecureString;
}
// The control's text as a secure string, filled by the control itself with no plain copy.
rqf::SecureString GetSecureWindowText(QZ::CTklWin* control);
