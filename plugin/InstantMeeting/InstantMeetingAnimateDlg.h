// The "Communicating with the server. Please wait..." dialog of an instant meeting.
#pragma once

#include <windows.h>

#include "TklWindowImpl.h"

class CInstantMeetingAnimateDlg : public QZ::CTklDialogImpl<CInstantMeetingAnimateDlg> {
public:
    CInstantMeetingAnimateDlg();
    ~CInstantMeetingAnimateDlg() override;
    CInstantMeetingAnimateDlg(const CInstantMeetingAnimateDlg&) = delete;
    CInstantMeetingAnimateDlg& operator=(const CInstantMeetingAnimateDlg&) = delete;

    bool HasWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    void DestroyDialogWindow();
};
