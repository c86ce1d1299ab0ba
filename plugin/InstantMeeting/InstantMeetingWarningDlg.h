// The Meet Now error dialog: the text for the meeting service's last error code, with an error or information
// picture. Registered with the dialog manager as type 2 while its window lives; deletes itself afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "MeetingPluginDialog.h"

class CInstantMeetingWarningDlg : public CMeetingPluginDialog<CInstantMeetingWarningDlg> {
public:
    static constexpr int kLayoutId = 50181;

    CInstantMeetingWarningDlg() = default;
    ~CInstantMeetingWarningDlg() override = default;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // IMeetingPluginDialog
    int GetType() override { return 2; }
    std::string GetName() override { return std::string(); }
    // Shows the text of the meeting service's last error; the argument is not used.
    void OnUIUpdate(const std::string& name) override;
    bool IsStacked() override { return false; }

    // The string-table id of the text for an error code; 0 for a code neither table lists.
    static UINT ErrorStringId(int code);

    QZ::TklWinHandle m_txtMessage;
    // 1: error picture; 2: information picture, once a client-side conflict was shown.
    int32_t m_nWarningType = 1;

private:
    LRESULT OnInitDialog();
    LRESULT OnClose();
};
