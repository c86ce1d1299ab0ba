// The Meet Now bar at the bottom of the Meetings tab: one wide button that starts an instant meeting.
#pragma once

#include <windows.h>

#include "ImageButton.h"
#include "MeetingObserver.h"
#include "TklWindowImpl.h"

class CActionView : public meeting_plugin::CViewItem<CActionView> {
    using Base = meeting_plugin::CViewItem<CActionView>;

public:
    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    ~CActionView() override;
    BOOL Create(QZ::CTklWin* parent, int layoutItemId) override;

    // Enabled exactly while the meeting account is usable.
    void UpdateMeetNowButton();
    LRESULT OnBtnMeetNow();
    void OnSize();

    IUIObserver* m_pUIObserver = nullptr;  // not owned
    CImageButton m_btnMeetNow;

private:
    void DeleteButtonFont();

    HFONT m_hButtonFont = nullptr;
};
