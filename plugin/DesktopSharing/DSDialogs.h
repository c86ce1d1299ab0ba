// The screen-sharing dialogs: the reminder before a share, the starting dialog, the re-invitation after a decline,
// the leave question and the warning for a share error. The first four are reusable objects whose windows come and
// go; a warning is a counted object of its own, listed in the dialog manager while its window lives.
#pragma once

#include <string>

#include "MeetingPlugin.h"
#include "MeetingPluginDialog.h"
#include "TklWindowImpl.h"

inline constexpr int kDSReminderLayout = 40220;
inline constexpr int kDSStartingLayout = 40233;
inline constexpr int kDSReInvitationLayout = 40236;
inline constexpr int kDSLeaveLayout = 40251;
inline constexpr int kDSWarningLayout = 20138;

// The dialogs' controls and the string and picture ids they show.
namespace ds_ids {
inline constexpr int kReminderCheck = 20142;
inline constexpr int kReminderContinue = 40245;
inline constexpr int kReminderCancel = 40246;
inline constexpr int kReInvitationText = 50220;
inline constexpr int kReInvitationTryAgain = 40249;
inline constexpr int kReInvitationCancel = 40250;
inline constexpr int kLeaveCancel = 40255;
inline constexpr int kLeaveContinue = 40256;
inline constexpr int kWarningPicture = 50248;
inline constexpr int kWarningText = 50249;
inline constexpr int kWarningOk = 20141;
inline constexpr int kDeclinedString = 60001;
inline constexpr int kWarningPictogram = 20161;
inline constexpr int kErrorPictogram = 20157;
}  // namespace ds_ids

// Creates the dialog's window from its layout with no owner and the dialog as its message chain; the caller
// shows it. True when the window exists afterwards.
template <class CX>
bool CreateDSDialog(CX* dialog, int layoutId);

// The dialog has a window now.
template <class CX>
bool HasDSWindow(const CX* dialog) {
    return dialog && dialog->m_hWnd && ::IsWindow(dialog->m_hWnd);
}

// Creates the window of a reusable dialog that has none; false when there is no dialog object, it already has a
// window, or none could be made.
template <class CX>
bool CreateDSDialogOnce(CX* dialog, int layoutId);

class CDSReminderDlg : public QZ::CTklDialogImpl<CDSReminderDlg, ATL::CWindow, QZ::CTklWindow> {
public:
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    LRESULT OnInitDialog();
    LRESULT OnClose();
    LRESULT OnButton(int id);

    QZ::TklWinHandle m_hCheckBox;
    // The participant (UTF-8) that Continue shares with; set each time the window opens.
    std::string m_strPeer;
};

class CDSStartingDlg : public QZ::CTklDialogImpl<CDSStartingDlg, ATL::CWindow, QZ::CTklWindow> {
public:
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    LRESULT OnInitDialog();
    LRESULT OnClose();
};

class CDSReInvitationDlg : public QZ::CTklDialogImpl<CDSReInvitationDlg, ATL::CWindow, QZ::CTklWindow> {
public:
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    LRESULT OnInitDialog();
    LRESULT OnButton(int id);
    // Shows "<name> has declined your invitation." for the buddy (UTF-8), the name fitted to the limit.
    void FitDeclinedText(const std::string& buddy);
    // The sentence of the format with the name cut to the limit; empty for a control 0 pixels wide.
    std::u16string GetEllipsisText(const std::u16string& format, int controlWidth, const std::u16string& name);
    // One line stands in the middle of the text's band, two fill it.
    void AdjustTextLayout(const std::u16string& shownText);

    QZ::TklWinHandle m_hText;

private:
    int TextWidth(const std::u16string& text);
    int Limit();
};

class CDSLeaveDlg : public QZ::CTklDialogImpl<CDSLeaveDlg, ATL::CWindow, QZ::CTklWindow> {
public:
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    LRESULT OnInitDialog();
    LRESULT OnButton(int id);
};

class CDSWarningDlg : public CMeetingPluginDialog<CDSWarningDlg> {
public:
    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    LRESULT OnInitDialog();
    void SetErrorCode(int32_t code);

    // IMeetingPluginDialog
    int GetType() override { return 0; }
    std::string GetName() override { return std::string(); }
    // Shows the text and picture of the held code; the name is not used.
    void OnUIUpdate(const std::string& name) override;
    bool IsStacked() override { return false; }

    // The string-table text of an error code.
    static int MessageId(int32_t code);
    static int PictureId(int32_t code);

    std::u16string m_strMessage;
    QZ::TklWinHandle m_hPicture;
    QZ::TklWinHandle m_hText;
    int32_t m_nErrorCode = 0;
};

template <class CX>
bool CreateDSDialog(CX* dialog, int layoutId) {
    QZ::CTklWindowHelper::CreateDlg(&dialog->m_tklWin, &dialog->m_hWnd, u"", dialog, g_hInstance, layoutId, nullptr,
                                    0, 0);
    return HasDSWindow(dialog);
}

template <class CX>
bool CreateDSDialogOnce(CX* dialog, int layoutId) {
    return dialog && !HasDSWindow(dialog) && CreateDSDialog(dialog, layoutId);
}
