#include "InstantMeetingAnimateDlg.h"

CInstantMeetingAnimateDlg::CInstantMeetingAnimateDlg() = default;

CInstantMeetingAnimateDlg::~CInstantMeetingAnimateDlg() { DestroyDialogWindow(); }

void CInstantMeetingAnimateDlg::DestroyDialogWindow() {
    if (HasWindow())
        ::DestroyWindow(m_hWnd);
}
