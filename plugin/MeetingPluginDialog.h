// Base of the registered plug-in dialogs: listed in the dialog manager while their window lives.
#pragma once

#include "MeetingPluginDlgMgr.h"
#include "TklWindowImpl.h"

template <class CX>
class CMeetingPluginDialog : public QZ::CTklDialogImpl<CX, ATL::CWindow, QZ::CTklWindow>, public IMeetingPluginDialog {
    using Base = QZ::CTklDialogImpl<CX, ATL::CWindow, QZ::CTklWindow>;

public:
    // WM_DESTROY (map 0) is answered here; the rest goes on to the dialog template.
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        if (mapId == 0 && msg == WM_DESTROY) {
            result = OnDestroy();
            return true;
        }
        return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
    }

    void Close() override {
        // The object may be gone once the window is: nothing is touched after DestroyWindow.
        if (::IsWindow(this->m_hWnd) && !m_bClosed) ::DestroyWindow(this->m_hWnd);
    }

    RECT GetRect() override {
        RECT rect{};
        ::GetWindowRect(this->m_hWnd, &rect);
        return rect;
    }

    void MoveTo(const RECT& rect) override {
        ::MoveWindow(this->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }

    SIZE GetSize() override {
        RECT rect = GetRect();
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

protected:
    LRESULT OnDestroy() {
        if (::IsWindow(this->m_hWnd)) {
            m_bClosed = true;
            CMeetingPluginDialogMgr::GetInstance()->RemoveDialog(this);
            if (auto* counted = dynamic_cast<QZ::CRefWindow<CX>*>(this)) counted->Release();
        }
        return 0;
    }
};
