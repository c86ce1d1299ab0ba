// A push button of the layout painted as text over three pictures.
#pragma once

#include <windows.h>

#include "MeetingSubItemView.h"
#include "TklWindowImpl.h"

class CImageButton : public QZ::CTklWindowImpl<CImageButton, QZ::CTklButtonT<QZ::CTklWindow>>, public CImageText {
    using Base = QZ::CTklWindowImpl<CImageButton, QZ::CTklButtonT<QZ::CTklWindow>>;

public:
    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    ~CImageButton() override = default;

    LRESULT OnPrintClient(UINT msg, WPARAM wParam, LPARAM lParam, DWORD mapId);
};
