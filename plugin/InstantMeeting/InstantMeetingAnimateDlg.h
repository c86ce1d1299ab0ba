// The "Communicating with the server. Please wait..." dialog shown while the meeting service starts a Meet Now
// meeting. The controller holds one object at a time; its window comes and goes.
#pragma once

#include <windows.h>

#include "TklWindowImpl.h"

class CInstantMeetingAnimateDlg : public QZ::CTklDialogImpl<CInstantMeetingAnimateDlg> {
public:
    static constexpr int kLayoutId = 50155;

    CInstantMeetingAnimateDlg();
    // Destroys the window first when it is still there.
    ~CInstantMeetingAnimateDlg() override;
    CInstantMeetingAnimateDlg(const CInstantMeetingAnimateDlg&) = delete;
    CInstantMeetingAnimateDlg& operator=(const CInstantMeetingAnimateDlg&) = delete;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    bool HasWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    void DestroyDialogWindow();

private:
    LRESULT OnInitDialog();
};
