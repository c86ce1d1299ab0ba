// The day header of the Meetings tab: arrows around the shown date, the calendar pop-up button and the refresh
// button with its animation. Every user action goes to the sink through the tab's process-wide UI observer.
#pragma once

#include <windows.h>

#include <string>

#include "DateStatic.h"
#include "MeetingObserver.h"
#include "TklWindowImpl.h"

// The sink's UI face while a tab window exists; null otherwise. Set and cleared by the tab.
extern IUIObserver* g_pTabUIObserver;

class CCalendarView : public meeting_plugin::CViewItem<CCalendarView> {
    using Base = meeting_plugin::CViewItem<CCalendarView>;

public:
    CCalendarView();
    ~CCalendarView() override;

    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    BOOL Create(QZ::CTklWin* parent, int layoutItemId) override;

    void SetDate(const SYSTEMTIME& day);
    void ShowDate(const std::u16string& text);
    void ShowCalendar(const SYSTEMTIME& shownDay);

    LRESULT OnBtnPrevDay();
    LRESULT OnBtnNextDay();
    LRESULT OnBtnRefresh();
    LRESULT OnBtnCalendar();
    LRESULT OnPrintClient(HDC hdc);
    void OnSize();

    // Ends the refresh animation and shows the refresh button again.
    void StopRefreshAnimation();
    void SetCalendarChecked(bool checked);

    CDateStatic m_wndDateStatic;
    QZ::TklWinHandle m_btnCalendar;
    QZ::TklWinHandle m_btnPrev;
    QZ::TklWinHandle m_btnNext;
    QZ::TklWinHandle m_btnRefresh;
    QZ::TklWinHandle m_animRefresh;
    int m_nFirstYear = 1900;
    int m_nLastYear = 2099;
    COLORREF m_clrBand;
    COLORREF m_clrLine;
    int m_nLineWidth = 1;
    RECT m_rcCalendarBtn{};

private:
    void MoveDay(bool forward);
};
