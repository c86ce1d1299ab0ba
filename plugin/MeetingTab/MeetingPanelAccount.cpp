#include "MeetingAccountDlg.h"
#include "MeetingMgr.h"
#include "MeetingPanel.h"

// The dialog's own answer says nothing the tab needs: the account state afterwards does.
int CMeetingPanel::OnShowMeetingAccountDlg() {
    CMeetingAccountDlg::GetInstance()->DoModal(m_hWnd);
    return CMeetingMgr::GetInstance()->GetMeetingAccountState();
}
