// The day header's date: its text centred on one line in a font and colour of the header's choosing.
#pragma once

#include <windows.h>

#include "TklWindowImpl.h"

class CDateStatic : public QZ::CTklWindowImpl<CDateStatic, QZ::CTklStaticT<QZ::CTklWindow>> {
    using Base = QZ::CTklWindowImpl<CDateStatic, QZ::CTklStaticT<QZ::CTklWindow>>;

public:
    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    ~CDateStatic() override;

    LRESULT OnPrintClient(WPARAM wParam);

    // Owned from here on; a previous font is deleted.
    void SetFont(HFONT font);
    void SetTextColor(COLORREF color) { m_clrText = color; }

    HFONT m_hFont = nullptr;
    COLORREF m_clrText = 0;
};
