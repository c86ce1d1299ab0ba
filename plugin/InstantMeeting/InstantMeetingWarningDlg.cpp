/*
 * Shows why a meeting could not be started, as a message with a matching picture. WM_INITDIALOG
 * leads to OnInitDialog, which stores the message control and calls OnUIUpdate. That takes the
 * last error code from the meeting service holder, has ErrorStringId map it to a string, and fills
 * in the product name, or the code itself when no table lists it. The code also decides
 * m_nWarningType, which selects the picture, so the text is worked out before the picture is set.
 */
#include "InstantMeetingWarningDlg.h"

#include <atlbase.h>
#include <atlwin.h>

#include "IPluginRuntime.h"
#include "InstantMeetingController.h"
#include "InstantMeetingDlgOpening.h"
#include "MeetingServiceHolder.h"
#include "StringHelper.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {

constexpr int kMessageId = 50211;
constexpr int kPictureId = 50241;
constexpr int kOkId = 50190;
constexpr int kErrorPicture = 20157;
constexpr int kInformationPicture = 20124;
constexpr UINT kUnknownErrorString = 60153;  // "Cannot start the meeting, error code: %d"

// One row of the tables below. Several codes may share a string: 17, 34 and 50 all lead to 60102.
struct ErrorText {
    int code;
    UINT stringId;
};

// Codes 1 to 69 of the meeting service.
constexpr ErrorText kMeetingErrorMessageTable[] = {
    {1, 60069},  {2, 60070},  {3, 60071},  {4, 60072},  {5, 60074},  {6, 60079},  {7, 60080},  {8, 60081},
    {9, 60082},  {10, 60083}, {11, 60084}, {13, 60085}, {16, 60086}, {17, 60102}, {18, 60151}, {19, 60100},
    {20, 60087}, {21, 60088}, {22, 60089}, {23, 60090}, {24, 60091}, {25, 60093}, {26, 60095}, {27, 60096},
    {28, 60097}, {29, 60098}, {30, 60099}, {31, 60151}, {32, 60103}, {33, 60109}, {34, 60102}, {35, 60106},
    {36, 60107}, {37, 60076}, {38, 60075}, {39, 60077}, {40, 60078}, {41, 60078}, {42, 60104}, {43, 60110},
    {45, 60105}, {46, 60152}, {50, 60102}, {51, 60102}, {52, 60102}, {66, 60102}, {67, 60157}, {68, 60157},
    {69, 60157},
};

// Codes 10001 to 10009 of the client.
constexpr ErrorText kMeetingClientErrorMessageTable[] = {
    {10001, 60103}, {10002, 60100}, {10004, 60029}, {10005, 60032}, {10006, 60086},
    {10007, 60031}, {10008, 60033}, {10009, 60034},
};

}  // namespace

// Walks both tables in turn. Their code ranges do not overlap, so the order does not affect the
// result. Gaps such as 12 and 10003 end at 0, which works as the not-found mark because no row
// uses 0 as a string id.
UINT CInstantMeetingWarningDlg::ErrorStringId(int code) {
    for (const ErrorText& e : kMeetingErrorMessageTable)
        if (e.code == code)
            return e.stringId;
    for (const ErrorText& e : kMeetingClientErrorMessageTable)
        if (e.code == code)
            return e.stringId;
    return 0;
}

bool CInstantMeetingWarningDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                                     LRESULT& result, DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                result = OnClose();
                return true;
            case WM_COMMAND:
                // OK destroys the window directly, so the "Leave" line of OnClose is not logged on
                // this path.
                if (LOWORD(wParam) == kOkId) {
                    ::DestroyWindow(m_hWnd);
                    result = 0;
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return CMeetingPluginDialog::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CInstantMeetingWarningDlg::OnInitDialog() {
    INSTANT_DLG_LOG("Enter InstantMeeting Warning Dialog");
    SetInstantMeetingDlgIcons(m_hWnd);
    ATL::CWindow(m_hWnd).CenterWindow();  // the caption stays the layout's own
    QZ::TklWinHandle message = GetDlgItemHandle(m_hWnd, kMessageId);
    if (message.isValid())
        m_txtMessage = message;
    // Needs m_txtMessage from the lines above. The empty argument is ignored; the error code comes
    // from the service holder.
    OnUIUpdate(std::string());
    return 0;
}

LRESULT CInstantMeetingWarningDlg::OnClose() {
    INSTANT_DLG_LOG("Leave InstantMeeting Warning Dialog");
    ::DestroyWindow(m_hWnd);
    return 0;
}

// Code 10005 gives string 60032 and the information picture. Code 12 is in neither table, so the
// unknown-error string is formatted with 12 and the picture is not switched.
void CInstantMeetingWarningDlg::OnUIUpdate(const std::string&) {
    CMeetingServiceHolder* holder = CMeetingServiceHolder::GetInstance();
    const int code = holder->GetMeetingLastError();
    std::u16string text;
    if (const UINT id = ErrorStringId(code)) {
        text = QZ::CTklApp::LoadStringW(g_hInstance, id);
        // Only some strings have a place for the product name. While the controller holds no
        // runtime, an empty name is filled in.
        if (text.find(u"%s") != std::u16string::npos) {
            IPluginRuntime* runtime = CInstantMeetingController::GetInstance()->m_pRuntime;
            const std::u16string product = runtime ? runtime->GetProductName() : std::u16string();
            // FormatString writes into text, so the format needs a copy of its own; otherwise the
            // call would read from the string it is overwriting.
            const std::u16string format = text;
            FormatString(text, format.c_str(), product.c_str());
        }
        // Codes 10004 to 10009 count as information, while 10001 and 10002 keep the error type
        // although they come from the same client table.
        if (code >= 10004 && code <= 10009)
            m_nWarningType = 2;
    } else {
        const std::u16string format = QZ::CTklApp::LoadStringW(g_hInstance, kUnknownErrorString);
        // If the string has no text there is nothing to format, and the message is left empty.
        if (format.empty())
            text.clear();
        else
            FormatString(text, format.c_str(), holder->GetMeetingLastError());
    }

    if (m_txtMessage.isValid()) {
        m_txtMessage->SetWindowTextW(WStrCStrOrNull(text));
        m_txtMessage->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(WStrCStrOrNull(text)));
    }
    if (QZ::CTklWin* dialog = GetTklWin()) {
        if (QZ::CTklWin* picture = dialog->GetDlgItem(kPictureId)) {
            // The picture is named by resource id together with the module of the picture control,
            // so both go into the message. This must come after the branch above that may change
            // m_nWarningType.
            const int pictureId = m_nWarningType == 2 ? kInformationPicture : kErrorPicture;
            picture->SendMessage(TKLM_SETPICTURE, static_cast<WPARAM>(pictureId),
                                 reinterpret_cast<LPARAM>(picture->GetModule()));
        }
    }
    // Logged last, so that the line shows the warning type after this update.
    INSTANT_DLG_LOG("CInstantMeetingWarningDlg::OnUIUpdate(), error code = " +
                    std::to_string(holder->GetMeetingLastError()) +
                    ", m_nWarningType = " + std::to_string(m_nWarningType));
}
