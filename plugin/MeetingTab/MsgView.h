// The message area of the Meetings tab: "Loading..." under the spinner, the no-meetings and error messages, and the
// wrong-password and no-calendar notices with their links to the options window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TklWindowImpl.h"

class CMsgView : public meeting_plugin::CViewItem<CMsgView> {
    using Base = meeting_plugin::CViewItem<CMsgView>;

public:
    CMsgView();
    ~CMsgView() override;

    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    BOOL Create(QZ::CTklWin* parent, int layoutItemId) override;

    // Fills and places the container for the pending flag, then shows or hides it.
    void UpdateContent(bool show);
    void ClearMessage();
    void Layout();
    LRESULT OnPrintClient(HDC hdc);

    std::u16string m_strMessage;
    std::u16string m_strBody;
    std::vector<std::u16string> m_vecHints;
    QZ::TklWinHandle m_spinner;
    RECT m_rcSpinner{};
    HFONT m_hFont = nullptr;
    COLORREF m_clrText;
    COLORREF m_clrHint;
    QZ::TklWinHandle m_container;
    QZ::TklWinHandle m_picture;
    QZ::TklWinHandle m_text;
    QZ::TklWinHandle m_linkMeetings;
    QZ::TklWinHandle m_linkCalendar;
    bool m_bShowMessage = false;
    bool m_bWrongPassword = false;
    bool m_bNoCalendar = false;

private:
    int Scale(int length) const;
    RECT MeasureControlText(const std::u16string& text);
    RECT CalcBodyRect(const RECT& rc, const RECT& picture, const RECT& measured);
    void SetBody(const std::u16string& body);
    void DrawHints(HDC hdc, const RECT& rc);
    void DrawMessage(HDC hdc, const RECT& rc);
    void PositionSpinner(const RECT& rc);
};
