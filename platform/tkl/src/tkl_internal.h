// Library internals shared by its source files.
#pragma once

#include "tkl/TklWindow.h"
#include "tkl_model.h"

namespace QZ::detail {

// The window whose message is being handled on this thread, or null.
CTklWin* CurrentWindow();
// Builds the element (and its children) as a window; dialog: caption as text and WM_INITDIALOG at the end.
CTklWin* CreateFromElement(const Element& e, HINSTANCE module, HWND parent, bool child, CChain* chain,
                           HWND* hwndOut, const std::u16string& caption, LPARAM initParam, bool dialog);
// Takes the library's window class back (CTklApp::Term); false while windows of it remain.
bool ReleaseClass();
// Drops the window from the modal-dialog map when its window goes.
void ForgetModal(HWND hwnd);
// Around a dialog's WM_INITDIALOG: an EndDialog made inside it is kept for DoDialogBox.
void BeginDialogInit(HWND hwnd);
void EndDialogInit(HWND hwnd);
void SetMouseDownHit(CTklWin* win, HANDLE item, POINT pt);
// The tree control: hit information before the chain sees a button press, and its own message processing.
void TreePreDispatch(CTklWin* win, UINT msg, LPARAM lParam);
LRESULT TreeProcess(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

}  // namespace QZ::detail
