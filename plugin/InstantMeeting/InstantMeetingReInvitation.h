// The Meet Now re-invitation dialog: a buddy declined the invitation; Try Again invites the buddy again.
// Registered with the dialog manager as type 4 under the buddy's screen name, so there is one per buddy.
#pragma once

#include <windows.h>

#include <string>

#include "MeetingPluginDialog.h"

class CInstantMeetingReInvitationDlg : public CMeetingPluginDialog<CInstantMeetingReInvitationDlg> {
public:
    static constexpr int kLayoutId = 50171;

    CInstantMeetingReInvitationDlg() = default;
    ~CInstantMeetingReInvitationDlg() override = default;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // IMeetingPluginDialog
    int GetType() override { return 4; }
    std::string GetName() override { return m_strBuddy; }
    // Fits the declined text to the stored buddy's display name; the argument is not used.
    void OnUIUpdate(const std::string& name) override;
    bool IsStacked() override { return false; }

    void OnButton(int id);

    // The name cut to the first prefix that reaches the limit, its last three characters replaced by "...".
    static std::u16string GetEllipsisName(HFONT font, const std::u16string& name, int limit);
    // Where the declined text goes below the header band: one line while it is narrower than its box, else two.
    static RECT GetDeclinedTextRect(HFONT font, const std::u16string& text, const RECT& header, int dpi);
    // Width in pixels of the text in the font, measured on the screen.
    static int GetTextWidth(HFONT font, const std::u16string& text);

    QZ::TklWinHandle m_txtDeclined;
    // The buddy's display name (UTF-8).
    std::string m_strBuddyName;
    // The declining participant's screen name (UTF-8), set by the controller before the window is made.
    std::string m_strBuddy;

private:
    LRESULT OnInitDialog();
    LRESULT OnClose();
};
