// Library windows: creation from layouts, message chains, control behaviour and painting.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "SecureString.h"
#include "tkl/TklWindow.h"
#include "tkl_internal.h"
#include "tkl_model.h"
#include "win32/testing.h"

namespace QZ {

using detail::Element;

namespace {

const char16_t kClassName[] = u"TKLWindow";

// Maps each live handle to its object. The map is allocated once and not freed, so lookups still
// work while static objects are being destroyed at exit. An entry is added when a window is bound
// to its object and removed after WM_NCDESTROY.
std::map<HWND, CTklWin*>& Registry() {
    static auto* map = new std::map<HWND, CTklWin*>;
    return *map;
}

// One message being dispatched. libraryDone records that LibraryProcess has already run for it, so
// that Dispatch does not run it again when a chain passed the message down and then reported it as
// not handled.
struct Frame {
    CTklWin* win;
    UINT msg;
    bool libraryDone;
};

// Dispatches nest, since a handler can send further messages; the last entry is the innermost. The
// stack is per thread because a window's messages are handled on the thread that created it.
thread_local std::vector<Frame> t_frames;

// An object whose window is being created. hwndOut, when given, receives the handle with the first
// message, so handlers that run before CreateWindowExW returns can already use it.
struct Pending {
    CTklWin* win;
    HWND* hwndOut;
};
// A stack, because a handler that runs during one creation may create another window; the last
// entry belongs to the innermost CreateWindowExW call.
thread_local std::vector<Pending> t_pending;

bool IsEditKind(const std::string& kind) { return kind == "edit" || kind == "password" || kind == "memo"; }
// Links and combos count as buttons: they take the pressed state, the tab stop and the button
// dialog code. Only the kind "button" itself can be a dialog's default button.
bool IsButtonKind(const std::string& kind) {
    return kind == "button" || kind == "check" || kind == "radio" || kind == "hyperlink" || kind == "combo";
}
// The controls the Tab key stops at.
bool IsTabStopKind(const std::string& kind) { return IsButtonKind(kind) || IsEditKind(kind) || kind == "tkl.tree"; }
bool IsDialogKey(WPARAM key) { return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE; }

// Converts a length from the layout's 96 dpi to the given dpi. MulDiv rounds to the nearest
// integer, so 26 becomes 39 at 144 dpi, and 1 stays 1 at 120 dpi (1.25).
int Scale(int v, int dpi) { return dpi == 96 ? v : MulDiv(v, dpi, 96); }

// The characters are overwritten before clear(), because clear() only sets the length to zero and
// would leave the text in the buffer.
void WipeText(std::u16string& text) {
    if (!text.empty()) SecureZeroBytes(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace

// Friend of the window object: the library's own access to its fields.
struct TklWinAccess {
    // Windows are made as CTklWinImpl, which is what makes the downcast in Impl() valid. An object
    // of plain CTklWin must not be passed to Impl().
    static CTklWin* New() { return new CTklWinImpl(); }
    struct CTklWinImpl : CTklWin {
        std::u16string secret;  // the password edit's text, kept out of the window text
        HANDLE hitItem = nullptr;
        POINT hitPoint{};
        bool hasHit = false;
        bool dialog = false;    // made by CreateDlg: the dialog manager's keys end here
        int selStart = 0;       // an edit's selection: anchor and caret
        int selEnd = 0;
        int maxLen = 0;         // an edit's limit for typed text (0: none)
        int buddy = 0;          // a combo button's edit
        bool dropped = false;   // a combo button's list is open
        HWND searchHost = nullptr;  // the search placeholder's host window
        int framePic = 0;       // a top-level layout's frame and caption bar
        ~CTklWinImpl() override { WipeText(secret); }
    };
    static CTklWinImpl* Impl(CTklWin* w) { return static_cast<CTklWinImpl*>(w); }
    static void Delete(CTklWin* w) { delete w; }

    // Copies the layout element's properties into the object before any window exists. The
    // rectangle is kept unscaled, so that RescaleChildren can later work out positions afresh for
    // any dpi.
    static void Init(CTklWin* w, const Element& e, HINSTANCE module) {
        w->m_module = module;
        w->m_kind = e.kind;
        w->m_ctrlId = e.ctrlId;
        w->m_elementId = e.id;
        w->m_layoutRect = e.rect;
        w->m_picture = e.pic;
        w->m_bkPicture = e.bkPic;
        w->m_tooltip = e.hint;
        w->m_link = e.link;
        w->m_textColor = e.textColor;
        w->m_bkColor = e.bkColor;
        w->m_linkColor = e.linkColor;
        w->m_hasBkColor = e.hasBkColor;
        w->m_format = e.format;
        w->m_fontFace = e.fontFace;
        w->m_fontPoints = e.fontPoints;
        w->m_fontWeight = e.fontWeight;
        w->m_fontItalic = e.fontItalic;
        if (const detail::LocalText* t = detail::FindLocalText(module, e.id)) {
            // The local text's hint replaces the layout's only when it has one; an empty hint
            // leaves the layout's in place.
            if (!t->hint.empty()) w->m_tooltip = t->hint;
        }
    }

    // Replaces the window's font with one for the given dpi. The old font is deleted first, so a
    // caller holding the handle from GetFont must fetch it again after a dpi change.
    static void MakeFont(CTklWin* w, int dpi) {
        if (w->m_font) DeleteObject(w->m_font);
        LOGFONTW f{};
        // A negative height asks for the character height rather than the cell height. For
        // example, 9 points give -12 at 96 dpi and -18 at 144 dpi.
        f.lfHeight = -MulDiv(w->m_fontPoints, dpi, 72);
        f.lfWeight = w->m_fontWeight;
        f.lfItalic = w->m_fontItalic ? TRUE : FALSE;
        f.lfCharSet = DEFAULT_CHARSET;
        f.lfQuality = DRAFT_QUALITY;
        // A longer face name is cut to leave room for the terminator, which is already there
        // because the structure starts out zeroed.
        size_t n = std::min<size_t>(w->m_fontFace.size(), LF_FACESIZE - 1);
        std::copy_n(w->m_fontFace.begin(), n, f.lfFaceName);
        w->m_logFont = f;
        w->m_font = CreateFontIndirectW(&f);
    }

    // These accessors return references, so the code outside the class can write the fields
    // through them as well as read them.
    static CChain*& Head(CTklWin* w) { return w->m_chainHead; }
    static CTklWin*& ChainWin(CChain* c) { return c->m_win; }
    static CChain*& ChainNext(CChain* c) { return c->m_next; }
    static HWND& Hwnd(CTklWin* w) { return w->m_hwnd; }
    static int& Depth(CTklWin* w) { return w->m_dispatchDepth; }
    static bool& Destroyed(CTklWin* w) { return w->m_destroyed; }
    static int& Check(CTklWin* w) { return w->m_check; }
    static int& State(CTklWin* w) { return w->m_state; }
    static int& Picture(CTklWin* w) { return w->m_picture; }
    static std::u16string& Tooltip(CTklWin* w) { return w->m_tooltip; }
    static bool& Playing(CTklWin* w) { return w->m_playing; }
    static int& PlayCount(CTklWin* w) { return w->m_playCount; }
    static bool& ReadOnly(CTklWin* w) { return w->m_readOnly; }
    static std::vector<std::u16string>& Items(CTklWin* w) { return w->m_items; }
    static int& CurSel(CTklWin* w) { return w->m_curSel; }
    static HFONT& Font(CTklWin* w) { return w->m_font; }
    static const LOGFONTW& LogFont(CTklWin* w) { return w->m_logFont; }
    static bool HasBk(CTklWin* w) { return w->m_hasBkColor; }
    static bool IsDialog(CTklWin* w) { return w && Impl(w)->dialog; }
    static COLORREF LinkColor(CTklWin* w) { return w->m_linkColor; }

    // Puts the chain at the front of the window's list, so the chain attached last sees messages
    // first. The window keeps only a bare pointer and does not own the chain; the chain's
    // destructor takes it out of the list.
    static void Attach(CTklWin* w, CChain* chain) {
        if (!w || !chain) return;
        // A chain has a single m_next and can be in one list at a time, so it leaves its old
        // window first. Attaching it again to the same window moves it to the front.
        if (chain->m_win) chain->Detach();
        chain->m_win = w;
        chain->m_next = w->m_chainHead;
        w->m_chainHead = chain;
    }

    // Unlinks the chains of a window that is gone without deleting them. With m_win null, a later
    // Detach or NextProcessWindowMessage returns at once instead of touching the deleted window.
    static void DetachAll(CTklWin* w) {
        CChain* c = w->m_chainHead;
        while (c) {
            // Read before the link is cleared, or the walk would end at the first chain.
            CChain* next = c->m_next;
            c->m_win = nullptr;
            c->m_next = nullptr;
            c = next;
        }
        w->m_chainHead = nullptr;
    }
};

using Impl = TklWinAccess::CTklWinImpl;

// Library processing of a message: what the control itself does with it.
LRESULT LibraryProcess(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam);

// Sends a message through the window's chains first and then to the library if none of them
// handled it. It also decides when the object is deleted, so callers must not use win after it
// returns unless they check that the window still exists.
LRESULT Dispatch(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Counts the dispatches in progress for this object. While it is above zero the object stays
    // allocated, even if a handler destroys the window.
    ++TklWinAccess::Depth(win);
    detail::TreePreDispatch(win, msg, lParam);
    t_frames.push_back(Frame{win, msg, false});
    LRESULT result = 0;
    bool handled = false;
    if (CChain* head = TklWinAccess::Head(win)) {
        handled = head->DispatchChain(win, msg, wParam, lParam, result, 0);
    }
    // A chain that calls NextProcessWindowMessage reaches LibraryProcess from inside and may still
    // return false. Without the flag the library would then act twice, for instance inserting a
    // typed character two times.
    if (!handled && !t_frames.back().libraryDone) {
        t_frames.back().libraryDone = true;
        result = LibraryProcess(win, msg, wParam, lParam);
    }
    t_frames.pop_back();
    --TklWinAccess::Depth(win);
    // WM_NCDESTROY is the last message a window gets. The chains are released and the handle
    // leaves the registry here, so that a handle value reused by the system does not lead to the
    // old object.
    if (msg == WM_NCDESTROY) {
        TklWinAccess::DetachAll(win);
        TklWinAccess::Destroyed(win) = true;
        Registry().erase(TklWinAccess::Hwnd(win));
        detail::ForgetModal(TklWinAccess::Hwnd(win));
    }
    // If a click handler destroys its own window, WM_NCDESTROY is dispatched at depth 2 and only
    // marks the object. The outer dispatch brings the depth back to 0 and deletes it, so code
    // still running in between keeps a valid object.
    if (TklWinAccess::Destroyed(win) && TklWinAccess::Depth(win) == 0) TklWinAccess::Delete(win);
    return result;
}

// Finds the object for the handle and dispatches to it. A handle that has no object and cannot be
// bound to a pending one gets the default processing.
LRESULT CALLBACK TklWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Registry().find(hwnd);
    CTklWin* win = it == Registry().end() ? nullptr : it->second;
    // Binding needs a pending object that has no handle yet. Once it is bound, messages for other
    // unknown windows that arrive during the same creation are not taken for it.
    if (!win && !t_pending.empty() && !TklWinAccess::Hwnd(t_pending.back().win)) {
        // The first message of a window being created binds it to its object.
        win = t_pending.back().win;
        // All three places are filled before the message is dispatched, so FromHWND and the
        // caller's handle variable already work in the handler of the very first message.
        TklWinAccess::Hwnd(win) = hwnd;
        Registry()[hwnd] = win;
        if (t_pending.back().hwndOut) *t_pending.back().hwndOut = hwnd;
    }
    if (!win) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return Dispatch(win, msg, wParam, lParam);
}

namespace {

// The dialog that a library window belongs to: the nearest window made by CreateDlg among it and its parents.
CTklWin* NearestDialog(CTklWin* win) {
    // The walk goes by window handle, so it also passes through parents that are not library
    // windows: FromHWND gives null for them, IsDialog accepts null, and the search goes on
    // upwards.
    for (HWND h = win ? win->GetHWND() : nullptr; h; h = GetAncestor(h, GA_PARENT)) {
        CTklWin* w = CTklWin::FromHWND(h);
        if (TklWinAccess::IsDialog(w)) return w;
    }
    return nullptr;
}

// The library's dialog manager, offered every message by the loop. Tab, Enter and Esc pressed in a control of a
// dialog: unless the control asks for the key (WM_GETDLGCODE), the key-down goes to the dialog's chain, and the
// character to the control when it takes characters, else to the dialog. What the dialog's chain leaves, the
// library does: Tab moves the focus, Enter is the default command, Esc is IDCANCEL.
BOOL DialogKeyFilter(MSG* m) {
    // Returning FALSE leaves the message to its normal path; TRUE means it has been dealt with
    // here. Only key-downs and characters of Tab, Enter and Esc go further than this line.
    if ((m->message != WM_KEYDOWN && m->message != WM_CHAR) || !IsDialogKey(m->wParam)) return FALSE;
    CTklWin* target = CTklWin::FromHWND(m->hwnd);
    // Keys aimed at the dialog window itself need no redirecting and take the normal path.
    if (!target || TklWinAccess::IsDialog(target)) return FALSE;
    CTklWin* dlg = NearestDialog(target);
    if (!dlg) return FALSE;
    const HWND dialog = dlg->GetHWND();
    // The message is passed along in lParam, so a control can decide by the actual key instead of
    // giving one answer for all.
    const LRESULT code = ::SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m));
    MSG to = *m;
    to.hwnd = dialog;
    if (m->message == WM_KEYDOWN) {
        // A control that wants all keys, or wants Tab when the key is Tab, gets the key-down
        // itself.
        if ((code & DLGC_WANTALLKEYS) || (m->wParam == VK_TAB && (code & DLGC_WANTTAB))) return FALSE;
        DispatchMessageW(&to);
        // Translates the original message, not the redirected copy, so the WM_CHAR is posted to
        // the control. It then comes through this filter again, and the control is asked anew
        // whether it takes characters.
        TranslateMessage(m);
        return TRUE;
    }
    // An edit answers DLGC_WANTCHARS, so its Enter arrives as WM_CHAR in the edit, whose library
    // processing sends it on to the dialog. A button does not ask for characters, so its Enter
    // goes straight to the dialog.
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
    DispatchMessageW(&to);
    return TRUE;
}

}  // namespace

namespace detail {

// The window whose message is innermost on this thread, or null when no dispatch is running.
CTklWin* CurrentWindow() { return t_frames.empty() ? nullptr : t_frames.back().win; }

namespace {
std::mutex g_classLock;
bool g_classRegistered = false;
}  // namespace

// Registered on first use after each CTklApp::Init; CTklApp::Term takes it back.
bool EnsureClass() {
    std::lock_guard<std::mutex> lock(g_classLock);
    if (g_classRegistered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TklWndProc;
    wc.lpszClassName = kClassName;
    W32AddMessageFilter(DialogKeyFilter);
    // After a failed registration the flag stays false, so the next call tries again.
    g_classRegistered = RegisterClassExW(&wc) != 0;
    return g_classRegistered;
}

// The class's procedure lives in this library, which goes with the module that brought it: a class left behind
// would send the next module's windows into unloaded code. Fails while windows of the class remain.
bool ReleaseClass() {
    std::lock_guard<std::mutex> lock(g_classLock);
    if (!g_classRegistered) return true;
    // The class is unregistered first. When that fails the flag and the key filter stay as they
    // were, because the windows that remain still need both.
    if (!UnregisterClassW(kClassName, nullptr)) return false;
    g_classRegistered = false;
    W32RemoveMessageFilter(DialogKeyFilter);
    return true;
}

namespace {
// The library is unloaded with the module that brought it: the loops must not call into it afterwards.
struct FilterRemover {
    ~FilterRemover() { W32RemoveMessageFilter(DialogKeyFilter); }
} g_filterRemover;
}  // namespace

// Creates the object and its window, then the element's children by recursion, and for a dialog
// sends WM_INITDIALOG last. Returns null if the window could not be created or no longer exists at
// the end. The object belongs to its window and is deleted by Dispatch after WM_NCDESTROY, not by
// the caller.
CTklWin* CreateFromElement(const Element& e, HINSTANCE module, HWND parent, bool child, CChain* chain,
                           HWND* hwndOut, const std::u16string& caption, LPARAM initParam, bool dialog) {
    EnsureClass();
    CTklWin* win = TklWinAccess::New();
    TklWinAccess::Init(win, e, module);
    // The dpi comes from the parent or, without one, from the system; a result of 0 is replaced by
    // 96 wherever it is used.
    const int dpi = static_cast<int>(parent ? GetDpiForWindow(parent) : GetDpiForSystem());
    TklWinAccess::MakeFont(win, dpi ? dpi : 96);

    std::u16string text = e.text;
    // The text is chosen in steps, each overriding the one before: the layout's text, the local
    // text if it has one, and for a dialog the caller's caption, even when that is empty.
    if (const LocalText* t = FindLocalText(module, e.id); t && t->hasText) text = t->text;
    if (dialog) text = caption;
    // A password edit starts with no window text, in keeping with the rule that its content lives
    // only in the object's secret.
    if (e.kind == "password") text.clear();

    DWORD style = e.style;
    if (child) style |= WS_CHILD;
    // The element's visible flag adds WS_VISIBLE only for plain children. A dialog or a top-level
    // window takes its visibility from the style alone.
    if (e.visible && (child && !dialog)) style |= WS_VISIBLE;
    if (dialog && (e.style & WS_VISIBLE) == 0) style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (!e.enabled) style |= WS_DISABLED;
    if (child && IsTabStopKind(e.kind)) style |= WS_TABSTOP;
    // Containers take part in their dialog's tab order.
    const DWORD exStyle = e.children.empty() ? 0 : WS_EX_CONTROLPARENT;
    // These fields are set before CreateWindowExW, because messages are dispatched to the object
    // while that call is still running.
    TklWinAccess::Impl(win)->dialog = dialog;
    TklWinAccess::Impl(win)->maxLen = e.maxLen;
    TklWinAccess::Impl(win)->buddy = e.buddy;
    // The cast relies on every element of kind "layout" being a Layout object; an element of that
    // kind with another type must not reach this line.
    if (e.kind == "layout" && !child) TklWinAccess::Impl(win)->framePic = static_cast<const Layout&>(e).framePic;
    const int d = dpi ? dpi : 96;
    const RECT& r = e.rect;
    // The push and pop must enclose the CreateWindowExW call exactly, since TklWndProc binds the
    // new handle to the entry on top.
    t_pending.push_back(Pending{win, hwndOut});
    HWND hwnd = CreateWindowExW(exStyle, kClassName, text.c_str(),
                                style, Scale(r.left, d), Scale(r.top, d), Scale(r.right - r.left, d),
                                Scale(r.bottom - r.top, d), parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(e.ctrlId)),
                                module, win);
    t_pending.pop_back();
    if (!hwnd) {
        // Without a handle no message was ever dispatched to the object, so nothing else would
        // free it. If it had been bound before the creation failed, Dispatch deletes it at
        // WM_NCDESTROY, and deleting it here too would free it twice.
        if (!TklWinAccess::Hwnd(win)) {
            DeleteObject(TklWinAccess::Font(win));
            TklWinAccess::Font(win) = nullptr;
            TklWinAccess::Delete(win);
        }
        if (hwndOut) *hwndOut = nullptr;
        return nullptr;
    }
    // Covers a creation during which no message bound the handle; otherwise the window would have
    // no entry in the registry.
    if (!TklWinAccess::Hwnd(win)) {
        TklWinAccess::Hwnd(win) = hwnd;
        Registry()[hwnd] = win;
    }
    // A top-level window opens where its owner is and has its DPI, which its controls and frame are made at.
    if (!child) win32::SetWindowDpi(hwnd, static_cast<UINT>(d), false);
    if (hwndOut) *hwndOut = hwnd;
    // The chain is attached only after CreateWindowExW has returned, so it does not see the
    // creation messages such as WM_CREATE. A dialog's chain does get WM_INITDIALOG, which is sent
    // further down.
    TklWinAccess::Attach(win, chain);
    // The children exist before WM_INITDIALOG is sent, so its handler can find them with
    // GetDlgItem. They get neither a chain nor a handle variable of their own.
    for (const Element& childElement : e.children) {
        CreateFromElement(childElement, module, hwnd, true, nullptr, nullptr, {}, 0, false);
    }
    if (dialog && IsWindow(hwnd)) {
        BeginDialogInit(hwnd);
        SendMessageW(hwnd, WM_INITDIALOG, 0, initParam);
        EndDialogInit(hwnd);
    }
    // The WM_INITDIALOG handler may have destroyed the window and with it the object, so the test
    // uses the handle and does not touch win.
    return IsWindow(hwnd) ? win : nullptr;
}

}  // namespace detail

// ----- CTklWin -------------------------------------------------------------------------------------------------

CTklWin::~CTklWin() {
    if (m_font) DeleteObject(m_font);
}

// Gives null for handles that are not library windows and for objects that are already marked as
// destroyed but not yet deleted.
CTklWin* CTklWin::FromHWND(HWND hwnd) {
    auto it = Registry().find(hwnd);
    if (it == Registry().end() || it->second->m_destroyed) return nullptr;
    return it->second;
}

// Looks for the pointer among the registered objects and reads its fields only once it is found
// there, so it may be called with a pointer whose object has been deleted.
bool CTklWin::IsAlive(const CTklWin* win) {
    if (!win) return false;
    for (const auto& [h, w] : Registry()) {
        if (w == win) return !w->m_destroyed && IsWindow(h);
    }
    return false;
}

CTklWin* CTklWin::GetParent() const { return FromHWND(::GetParent(m_hwnd)); }

// Lists direct children only. The order follows the handle values in the registry, not creation or
// screen order, so callers must not rely on it.
std::vector<CTklWin*> CTklWin::GetChildren() const {
    std::vector<CTklWin*> out;
    for (const auto& [h, w] : Registry()) {
        if (!w->m_destroyed && ::GetParent(h) == m_hwnd) out.push_back(w);
    }
    return out;
}

// Direct children are compared first, then each child's subtree in turn. If an id occurs both
// among the direct children and deeper down, the direct child is returned.
CTklWin* CTklWin::GetDlgItem(int ctrlId) const {
    std::vector<CTklWin*> children = GetChildren();
    for (CTklWin* c : children) {
        if (c->m_ctrlId == ctrlId) return c;
    }
    for (CTklWin* c : children) {
        if (CTklWin* found = c->GetDlgItem(ctrlId)) return found;
    }
    return nullptr;
}

BOOL CTklWin::ShowWindow(int command) { return ::ShowWindow(m_hwnd, command); }
BOOL CTklWin::EnableWindow(BOOL enable) { return ::EnableWindow(m_hwnd, enable); }
BOOL CTklWin::IsWindowVisible() const { return ::IsWindowVisible(m_hwnd); }
BOOL CTklWin::IsWindowEnabled() const { return ::IsWindowEnabled(m_hwnd); }
void CTklWin::SetFocus() { ::SetFocus(m_hwnd); }
BOOL CTklWin::IsFocus() const { return ::GetFocus() == m_hwnd; }
void CTklWin::UpdateWindow() { ::UpdateWindow(m_hwnd); }
BOOL CTklWin::DestroyWindow() { return ::DestroyWindow(m_hwnd); }
BOOL CTklWin::SetWindowTextW(LPCWSTR text) { return ::SetWindowTextW(m_hwnd, text ? text : u""); }

int CTklWin::GetWindowTextW(LPWSTR out, int max) const { return ::GetWindowTextW(m_hwnd, out, max); }

// Reads the text through a buffer with room for the terminator, then cuts it to the length really
// copied. For a password edit this does not give the typed text, which is kept out of the window
// text.
std::u16string CTklWin::GetText() const {
    int n = ::GetWindowTextLengthW(m_hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    int got = ::GetWindowTextW(m_hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

BOOL CTklWin::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(m_hwnd, x, y, width, height, repaint);
}

// Unlike the system call of the same name, it gives a child's rectangle in its parent's client
// coordinates. With the parent's client area at (100, 200), a child at screen position (110, 230)
// is reported at (10, 30). Other windows keep screen coordinates.
BOOL CTklWin::GetWindowRect(LPRECT rect) const {
    if (!rect || !::GetWindowRect(m_hwnd, rect)) return FALSE;
    HWND parent = (::GetWindowLongPtrW(m_hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(m_hwnd) : nullptr;
    if (parent) {
        POINT a{rect->left, rect->top};
        POINT b{rect->right, rect->bottom};
        ::ScreenToClient(parent, &a);
        ::ScreenToClient(parent, &b);
        *rect = RECT{a.x, a.y, b.x, b.y};
    }
    return TRUE;
}

BOOL CTklWin::GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hwnd, rect); }
HFONT CTklWin::GetFont() const { return m_font; }

// With withFont set, the window's own font is selected into the DC, so that text measured with it
// matches what Paint draws. The DC must be given back with ReleaseDC.
HDC CTklWin::GetDC(BOOL withFont) {
    HDC hdc = ::GetDC(m_hwnd);
    if (hdc && withFont && m_font) SelectObject(hdc, m_font);
    return hdc;
}

void CTklWin::ReleaseDC(HDC hdc) { ::ReleaseDC(m_hwnd, hdc); }

// Gives the dpi and the same value as a percentage of 96, so 144 dpi becomes 144 and 150. If the
// window's dpi cannot be read, it counts as 96.
TklDpi CTklWin::GetDpi() const {
    UINT dpi = GetDpiForWindow(m_hwnd);
    if (!dpi) dpi = 96;
    return TklDpi{static_cast<int>(dpi), static_cast<int>(dpi) * 100 / 96};
}

LRESULT CTklWin::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(m_hwnd, msg, wParam, lParam); }

void CTklWin::Click() {
    // The handle is copied because the handler of the button-down may destroy the window and
    // delete this object; after that only the local copy may be used.
    HWND h = m_hwnd;
    ::SendMessageW(h, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    if (::IsWindow(h)) ::SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

void CTklWin::TypeText(const std::u16string& text) {
    // Copied for the same reason as in Click: any character may lead to a handler that destroys
    // the window, and the loop then stops.
    HWND h = m_hwnd;
    for (char16_t c : text) {
        if (!::IsWindow(h)) return;
        ::SendMessageW(h, WM_CHAR, c, 0);
    }
}

// ----- handles and chains --------------------------------------------------------------------------------------

TklWinHandle::TklWinHandle(CTklWin* win) : m_win(win), m_hwnd(win ? win->GetHWND() : nullptr) {}

// Both the pointer and the handle must match the registry. A handle value reused for another
// window fails the comparison, and the stored pointer is compared without being followed.
bool TklWinHandle::isValid() const { return m_win && m_hwnd && CTklWin::FromHWND(m_hwnd) == m_win; }

CChain::~CChain() { Detach(); }

// Does nothing when the chain is not attached, so it can be called repeatedly and from the
// destructor.
void CChain::Detach() {
    CTklWin* w = m_win;
    if (!w) return;
    // link points at the pointer that leads to this chain, so the first entry needs no special
    // case. In a list A, B, C, detaching B leaves link at A's m_next, which is then set to C.
    CChain** link = &TklWinAccess::Head(w);
    while (*link && *link != this) link = &TklWinAccess::ChainNext(*link);
    if (*link == this) *link = m_next;
    m_win = nullptr;
    m_next = nullptr;
}

// Called by a chain to let the rest of the line handle the message before it goes on itself. The
// message goes to the next chain, or from the last chain to the library, whose result is always
// reported as handled.
bool CChain::NextProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
    CTklWin* w = m_win;
    // An unattached chain has nowhere to send the message. This also happens when the window was
    // destroyed while this chain was still handling one of its messages.
    if (!w) return false;
    if (m_next) return m_next->DispatchChain(w, msg, wParam, lParam, result, mapId);
    // Searches from the innermost frame outwards for the dispatch of this message to this window
    // and marks it, so that Dispatch does not run the library a second time.
    for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it) {
        if (it->win == w && it->msg == msg) {
            it->libraryDone = true;
            break;
        }
    }
    result = LibraryProcess(w, msg, wParam, lParam);
    return true;
}

// ----- CTklWindow ----------------------------------------------------------------------------------------------

CTklWin* CTklWindow::CreateDlgItem(CTklWin* parent, int layoutItemId, CChain* chain) {
    // The element is looked up in the parent's module, so the parent object must still be alive
    // before it is asked for one.
    if (!CTklWin::IsAlive(parent)) return nullptr;
    const Element* e = detail::FindElement(parent->GetModule(), layoutItemId);
    if (!e) return nullptr;
    return detail::CreateFromElement(*e, parent->GetModule(), parent->GetHWND(), true, chain, nullptr, {}, 0, false);
}

CTklWin* CTklWindow::CreateDlgItem(HWND parent, int layoutItemId, CChain* chain) {
    return CreateDlgItem(CTklWin::FromHWND(parent), layoutItemId, chain);
}

CTklWin* CTklWindow::CreateDlgItemEx(CTklWin* parent, HINSTANCE module, int layoutId, CChain* chain) {
    if (!parent) return nullptr;
    return CreateDlgItemEx(parent->GetHWND(), module, layoutId, chain);
}

CTklWin* CTklWindow::CreateDlgItemEx(HWND parent, HINSTANCE module, int layoutId, CChain* chain) {
    // The parent need only be a window, not one of the library's; the layout is therefore looked
    // up in the module given by the caller.
    if (!IsWindow(parent)) return nullptr;
    const detail::Layout* layout = detail::FindLayout(module, layoutId);
    if (!layout) return nullptr;
    return detail::CreateFromElement(*layout, module, parent, true, chain, nullptr, {}, 0, false);
}

BOOL CTklWindow::SubclassWindow(CChain* chain) {
    if (!chain || !IsValid()) return FALSE;
    TklWinAccess::Attach(m_hWin.get(), chain);
    return TRUE;
}

BOOL CTklWindow::GetMouseDownHitInfo(HANDLE* item, POINT* point) const {
    if (!IsValid()) return FALSE;
    Impl* impl = TklWinAccess::Impl(m_hWin.get());
    // Fails until a first hit has been recorded with SetMouseDownHit. The last hit then stays
    // readable until the next one replaces it.
    if (!impl->hasHit) return FALSE;
    if (item) *item = impl->hitItem;
    if (point) *point = impl->hitPoint;
    return TRUE;
}

namespace detail {
void SetMouseDownHit(CTklWin* win, HANDLE item, POINT pt) {
    Impl* impl = TklWinAccess::Impl(win);
    impl->hitItem = item;
    impl->hitPoint = pt;
    impl->hasHit = true;
}
}  // namespace detail

// ----- link button ---------------------------------------------------------------------------------------------

BOOL CTklUrlButton::Attach(CTklWin* control) {
    if (!CTklWin::IsAlive(control)) return FALSE;
    m_hWin = control;
    m_url = control->GetLink();
    return TRUE;
}

std::u16string CTklUrlButton::GetLinkText() const {
    if (!IsValid()) return {};
    // Markup "<A>text</A>" (escaped "%3cA>...%3c/A>" in the layout) shows only the text.
    std::u16string t = m_hWin->GetText();
    // "See <A>terms</A> here" gives "See terms": the part before the tag and the part inside it
    // are joined, and what follows the closing tag is left out. Without a tag, or with one that
    // lacks its ">", the whole text is returned unchanged.
    size_t open = t.find(u"<A");
    if (open == std::u16string::npos) open = t.find(u"<a");
    if (open == std::u16string::npos) return t;
    size_t start = t.find(u'>', open);
    size_t end = t.find(u"</", start == std::u16string::npos ? open : start);
    if (start == std::u16string::npos) return t;
    return t.substr(0, open) + t.substr(start + 1, (end == std::u16string::npos ? t.size() : end) - start - 1);
}

// ----- library processing --------------------------------------------------------------------------------------

namespace {

// The command is sent, not posted, so the parent's handler has finished when this returns and may
// have destroyed the control. Callers that go on using the window must check for that.
void Notify(CTklWin* win, WORD code) {
    HWND parent = ::GetParent(win->GetHWND());
    if (parent) {
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(win->GetCtrlID(), code), reinterpret_cast<LPARAM>(win->GetHWND()));
    }
}

// Enter in a dialog: the focused push button's command, else the default button's, else IDOK.
void DefaultCommand(CTklWin* dlg) {
    // A focused button counts only if this dialog is its nearest one; a focused check box, link or
    // combo does not take over Enter.
    CTklWin* button = CTklWin::FromHWND(::GetFocus());
    if (button && (button->GetKind() != "button" || NearestDialog(button) != dlg)) button = nullptr;
    if (!button) {
        // Searches level by level, so a default button nearer to the dialog is found before one
        // deeper inside a container.
        std::vector<CTklWin*> pending = dlg->GetChildren();
        while (!pending.empty() && !button) {
            CTklWin* w = pending.front();
            pending.erase(pending.begin());
            // A nested dialog is skipped with all its contents, because its default button answers
            // for that dialog and not for this one.
            if (TklWinAccess::IsDialog(w)) continue;
            if (w->GetKind() == "button" && (::GetWindowLongPtrW(w->GetHWND(), GWL_STYLE) & BS_DEFPUSHBUTTON) &&
                w->IsWindowEnabled())
                button = w;
            for (CTklWin* c : w->GetChildren()) pending.push_back(c);
        }
    }
    // Without a usable button the command is still sent with IDOK, and its lParam carries the IDOK
    // control's handle if there is such a control, else null.
    const int id = button ? button->GetCtrlID() : IDOK;
    if (!button) button = dlg->GetDlgItem(IDOK);
    ::SendMessageW(dlg->GetHWND(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button ? button->GetHWND() : nullptr));
}

// Tab and Enter, Esc that nobody in the dialog's chain took.
LRESULT DialogKey(CTklWin* dlg, UINT msg, WPARAM key) {
    const HWND hwnd = dlg->GetHWND();
    // Tab acts on the key-down and Enter and Esc on the character. One key press produces both
    // messages, so acting on both would move or confirm twice.
    if (msg == WM_KEYDOWN && key == VK_TAB) {
        // A negative key state means that Shift is held down, which makes the search go backwards.
        HWND next = GetNextDlgTabItem(hwnd, ::GetFocus(), GetKeyState(VK_SHIFT) < 0);
        if (next) {
            ::SetFocus(next);
            // An edit reached with the keyboard has its whole text selected.
            if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
        }
    } else if (msg == WM_CHAR && key == VK_RETURN) {
        DefaultCommand(dlg);
    } else if (msg == WM_CHAR && key == VK_ESCAPE) {
        CTklWin* cancel = dlg->GetDlgItem(IDCANCEL);
        ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(cancel ? cancel->GetHWND() : nullptr));
    }
    return 0;
}

// An edit's text as it is kept (the password edit's out of the window text).
std::u16string EditText(CTklWin* win) {
    return win->GetKind() == "password" ? TklWinAccess::Impl(win)->secret : win->GetText();
}

// Negative and too large positions both become the end of the text. With five characters,
// EM_SETSEL with 0 and -1 therefore gives 0 and 5, which selects everything.
int Clamp(INT_PTR v, int len) { return v < 0 || v > len ? len : static_cast<int>(v); }

// A character typed into an edit: it replaces the selection; a backspace takes the selection or the character
// before the caret. Typing stops at the text limit.
void TypeIntoEdit(CTklWin* win, char16_t c) {
    Impl* impl = TklWinAccess::Impl(win);
    const bool password = win->GetKind() == "password";
    // For a password edit the text is changed in place in secret, so no working copy of it is made
    // here.
    std::u16string text = password ? std::u16string() : win->GetText();
    const int len = static_cast<int>(password ? impl->secret.size() : text.size());
    // The anchor may lie after the caret, so the two are put in order, giving the range [a, b).
    // Both are limited to the present length.
    int a = Clamp(std::min(impl->selStart, impl->selEnd), len);
    const int b = Clamp(std::max(impl->selStart, impl->selEnd), len);
    if (c == u'\b') {
        // A backspace at the start with nothing selected changes nothing and sends no EN_CHANGE.
        // Elsewhere, with no selection, the range is widened by one to take in the character
        // before the caret.
        if (a == b && a == 0) return;
        if (a == b) --a;
    } else if (impl->maxLen > 0 && len - (b - a) + 1 > impl->maxLen) {
        // The limit is checked against the length after replacement. With a limit of 5 and
        // "hello", typing over one selected character gives 5 - 1 + 1 = 5 and is allowed; with no
        // selection it gives 6 and is refused.
        Notify(win, EN_MAXTEXT);
        return;
    }
    if (password) {
        std::u16string& secret = impl->secret;
        // Remove [a, b) in place and wipe what falls off the end.
        const int gone = b - a;
        // For "abcde" with [1, 3) removed, the tail moves forward to give "adede", and the last
        // two characters are then zeroed and dropped, leaving "ade".
        for (int i = a; i + gone < len; ++i) secret[static_cast<size_t>(i)] = secret[static_cast<size_t>(i + gone)];
        for (int k = 0; k < gone; ++k) {
            secret.back() = 0;
            secret.pop_back();
        }
        if (c != u'\b') secret.insert(secret.begin() + a, c);
    } else {
        text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        if (c != u'\b') text.insert(text.begin() + a, c);
        // Stores the text through the default procedure directly. Sending WM_SETTEXT to the window
        // would put the caret at the end of the text and notify EN_CHANGE once more.
        DefWindowProcW(win->GetHWND(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The selection collapses to a caret: at the start of the removed range after a backspace,
    // else just behind the new character. Typing X over [1, 3) of "abcde" gives "aXde" with the
    // caret at 2.
    impl->selStart = impl->selEnd = c == u'\b' ? a : a + 1;
    InvalidateRect(win->GetHWND(), nullptr, TRUE);
    // Comes last because the handler may read the text, change it or destroy the window; nothing
    // in the object is used after it.
    Notify(win, EN_CHANGE);
}

// The search placeholder's host window: a child filling the placeholder, made when it is first asked for.
HWND SearchHost(CTklWin* win) {
    Impl* impl = TklWinAccess::Impl(win);
    // A host that has been destroyed in the meantime is not reused; a new one is made on the next
    // request.
    if (impl->searchHost && ::IsWindow(impl->searchHost)) return impl->searchHost;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"TKLSearchHost";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    RECT rc{};
    ::GetClientRect(win->GetHWND(), &rc);
    impl->searchHost = CreateWindowExW(0, u"TKLSearchHost", u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                       rc.right, rc.bottom, win->GetHWND(), nullptr, win->GetModule(), nullptr);
    return impl->searchHost;
}

void CloseDropList(CTklWin* win) {
    Impl* impl = TklWinAccess::Impl(win);
    if (!impl->dropped) return;
    // Cleared before the notification, so a handler that asks for the dropped state sees the list
    // as closed, and one that closes it again does not cause a second CBN_CLOSEUP.
    impl->dropped = false;
    Notify(win, CBN_CLOSEUP);
}

void OpenDropList(CTklWin* win) {
    Impl* impl = TklWinAccess::Impl(win);
    if (impl->dropped) return;
    Notify(win, CBN_DROPDOWN);  // before the list shows, so that the owner can fill or select in it
    // The handler of CBN_DROPDOWN may destroy the window, in which case the list does not count as
    // open.
    if (::IsWindow(win->GetHWND())) impl->dropped = true;
}

// What the library draws that is not the layout's: the caption bar of a framed top-level window, the disabled look,
// an edit's inner margins and a memo's scroll bar. At 96 dpi.
constexpr int kCaptionHeight = 26;
// Used both for the border of a framed window and for the gap between a memo's scroll bar and the
// edge of its box.
constexpr int kFrameWidth = 1;
constexpr int kCaptionIndent = 8;
constexpr int kEditMarginX = 4;
constexpr int kEditMarginY = 2;
constexpr int kScrollBarWidth = 17;
constexpr COLORREF kCaptionText = RGB(51, 51, 51);
constexpr COLORREF kDisabledText = RGB(160, 160, 160);
constexpr COLORREF kDisabledBorder = RGB(204, 204, 204);
constexpr COLORREF kScrollTrack = RGB(240, 240, 240);
constexpr COLORREF kScrollThumb = RGB(192, 192, 192);
// Drawn once for each UTF-16 unit of the secret, so a character outside the basic plane shows as
// two marks.
constexpr char16_t kPasswordMask = u'\u25CF';

void FillWith(HDC hdc, const RECT& rc, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

// A framed top-level window: its frame picture as the caption bar and a border, the window's text in the bar.
void PaintFrame(CTklWin* win, HDC hdc, const RECT& rc, int dpi) {
    ITklPic* frame = CTklApp::GetPic(TklWinAccess::Impl(win)->framePic);
    if (!frame) return;
    // The bar is limited to the window's bottom, so a window lower than the caption does not get a
    // bar reaching outside it.
    const int bar = std::min<int>(rc.bottom, rc.top + Scale(kCaptionHeight, dpi));
    const int edge = Scale(kFrameWidth, dpi);
    // The caption bar, the left and right edges below it, and the bottom edge. In a window of 200
    // by 100 at 96 dpi these are the rows 0 to 26, the columns 0 to 1 and 199 to 200, and the rows
    // 99 to 100.
    const RECT parts[] = {{rc.left, rc.top, rc.right, bar},
                          {rc.left, bar, rc.left + edge, rc.bottom},
                          {rc.right - edge, bar, rc.right, rc.bottom},
                          {rc.left, rc.bottom - edge, rc.right, rc.bottom}};
    for (const RECT& part : parts) frame->Draw(hdc, part, 0);
    const std::u16string caption = win->GetText();
    if (caption.empty()) return;
    RECT textRc{rc.left + Scale(kCaptionIndent, dpi), rc.top, rc.right - Scale(kCaptionIndent, dpi), bar};
    HGDIOBJ old = SelectObject(hdc, win->GetFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kCaptionText);
    DrawTextW(hdc, caption.c_str(), static_cast<int>(caption.size()), &textRc,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (old) SelectObject(hdc, old);
}

// A memo taller than its box shows its first lines and a scroll bar; the text keeps inside the box's margins.
void PaintMemoText(HDC hdc, const std::u16string& text, RECT textRc, const RECT& rc, int dpi) {
    const UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
    RECT measured = textRc;
    // DT_CALCRECT only measures: it sets the rectangle to the size the wrapped text needs and
    // draws nothing. It uses the same flags as the drawing below, so that both break the lines in
    // the same way.
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    // This and the next value are heights in pixels; lines is the height of the whole wrapped
    // text, not a number of lines.
    const int inner = textRc.bottom - textRc.top;
    const int lines = measured.bottom - measured.top;
    if (lines > inner && inner > 0) {
        const int edge = Scale(kFrameWidth, dpi);
        const RECT track{rc.right - edge - Scale(kScrollBarWidth, dpi), rc.top + edge, rc.right - edge,
                         rc.bottom - edge};
        FillWith(hdc, track, kScrollTrack);
        const int trackHeight = track.bottom - track.top;
        // The thumb's share of the track is the visible share of the text. With a track of 98, a
        // box of 96 and text of 384 it is 98 * 96 / 384 = 24. It does not fall below 8 at 96 dpi,
        // and the fill limits it to the track.
        const int thumb = std::max(Scale(8, dpi), static_cast<int>(static_cast<long long>(trackHeight) * inner / lines));
        FillWith(hdc, RECT{track.left + edge, track.top, track.right - edge, track.top + std::min(thumb, trackHeight)},
                 kScrollThumb);
        // The text gives up the width taken by the bar and wraps again in what is left; the
        // measured height above is the one for the full width.
        textRc.right = track.left - edge;
    } else if (lines > 0 && inner < 2 * lines) {
        // A box of one line holds its text in the middle, as the single-line edits do.
        textRc.top += (inner - lines) / 2;
    }
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textRc, format);
}

// Draws from back to front: background colour, background picture, frame, the control's own
// picture and then the text. Later parts cover earlier ones, so the order matters.
void Paint(CTklWin* win, HDC hdc) {
    RECT rc{};
    ::GetClientRect(win->GetHWND(), &rc);
    const std::string& kind = win->GetKind();
    const bool enabled = win->IsWindowEnabled() != FALSE;
    // Windows and layouts are always filled. Another control without a background colour of its
    // own leaves what is already in the DC, so its parent's surface can show through.
    if (TklWinAccess::HasBk(win) || kind == "window" || kind == "layout") FillWith(hdc, rc, win->GetBkColor());
    if (win->GetBkPicture()) {
        if (ITklPic* pic = CTklApp::GetPic(win->GetBkPicture())) pic->Draw(hdc, rc, 0);
    }
    if (kind == "layout" && TklWinAccess::Impl(win)->framePic) PaintFrame(win, hdc, rc, win->GetDpi());
    // A check box or radio button draws its picture as the box, a square at its left, and its label beside it.
    const bool boxed = kind == "check" || kind == "radio";
    const bool edit = IsEditKind(kind);
    RECT textRc = rc;
    // The box is as wide as the control is high: in a control of 100 by 16 the label starts at 16.
    // In a control narrower than it is high, the label gets no width.
    if (boxed) textRc.left = std::min(rc.right, rc.left + (rc.bottom - rc.top));
    if (ITklPic* pic = win->GetPicture() ? CTklApp::GetPic(win->GetPicture()) : nullptr) {
        // An animation shows its current frame whether or not it plays.
        int state = 0;
        if (kind != "tkl.animate") {
            // The picture's states used here are 0 for normal, 1 for pressed and 3 for disabled;
            // being disabled wins over being pressed.
            if (!enabled) state = 3;
            else if (win->GetState() & 0x4) state = 1;
        }
        RECT picRc = rc;
        if (boxed) picRc.right = textRc.left;
        pic->Draw(hdc, picRc, state);
        // A picture without a disabled state of its own is greyed at its border (a combo's arrow has none: the
        // edit it opens for shows it).
        if (!enabled && ((IsButtonKind(kind) && kind != "combo") || edit) && pic->GetStateCount() <= 3) {
            HBRUSH grey = CreateSolidBrush(kDisabledBorder);
            FrameRect(hdc, &picRc, grey);
            DeleteObject(grey);
        }
    }
    if (kind == "tkl.tree" || kind == "tkl.animate" || kind == "picture" || kind == "layout" || kind == "window")
        return;
    // The mask is built from the length alone, so drawing a password edit does not copy its text.
    std::u16string text = kind == "password"
                              ? std::u16string(TklWinAccess::Impl(win)->secret.size(), kPasswordMask)
                              : win->GetText();
    if (kind == "hyperlink") {
        CTklUrlButton link;
        link.Attach(win);
        text = link.GetLinkText();
    }
    if (text.empty()) return;
    HGDIOBJ old = SelectObject(hdc, win->GetFont());
    SetBkMode(hdc, TRANSPARENT);
    // A link colour of 0 counts as not set, so such a link uses the ordinary text colour.
    COLORREF color = kind == "hyperlink" && TklWinAccess::LinkColor(win) ? TklWinAccess::LinkColor(win)
                                                                         : win->GetTextColor();
    SetTextColor(hdc, enabled ? color : kDisabledText);
    if (edit) {
        const int dpi = win->GetDpi();
        // Negative amounts shrink the rectangle on all sides. Edits use these margins and fixed
        // flags, so a format given in the layout has no effect on them.
        InflateRect(&textRc, -Scale(kEditMarginX, dpi), -Scale(kEditMarginY, dpi));
        if (kind == "memo") {
            PaintMemoText(hdc, text, textRc, rc, dpi);
        } else {
            DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textRc,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (old) SelectObject(hdc, old);
        return;
    }
    // The layout's format wins. Without one, a check or radio label is set to the left on one
    // line, other buttons are centred, and the rest wraps.
    UINT format = win->GetFormat();
    if (!format && boxed) format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (!format) format = IsButtonKind(kind) ? (DT_CENTER | DT_VCENTER | DT_SINGLELINE) : DT_WORDBREAK;
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textRc, format);
    if (old) SelectObject(hdc, old);
}

void RescaleChildren(CTklWin* win) {
    const int dpi = win->GetDpi();
    TklWinAccess::MakeFont(win, dpi);
    for (CTklWin* child : win->GetChildren()) {
        // Positions are worked out from the layout's 96 dpi rectangle and not from the present
        // one, so rounding errors do not add up over several changes. A place given to the child
        // later with MoveWindow is replaced by this.
        RECT r = child->GetLayoutRect();
        ::MoveWindow(child->GetHWND(), Scale(r.left, dpi), Scale(r.top, dpi), Scale(r.right - r.left, dpi),
                     Scale(r.bottom - r.top, dpi), TRUE);
        ::SendMessageW(child->GetHWND(), WM_TKL_DPICHANGED, static_cast<WPARAM>(dpi), 0);
    }
}

}  // namespace

// The last stop for a message after the chains. A case that returns has finished it; a case that
// breaks goes on to DefWindowProcW at the end.
LRESULT LibraryProcess(CTklWin* win, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = win->GetHWND();
    const std::string& kind = win->GetKind();
    if (kind == "tkl.tree") {
        bool handled = false;
        // A tree gets the first look at its messages, and only those it leaves alone reach the
        // common cases below.
        LRESULT r = detail::TreeProcess(win, msg, wParam, lParam, handled);
        if (handled) return r;
    }
    switch (msg) {
        case WM_PAINT: {
            // The window's chain draws in WM_PRINTCLIENT: it gets the paint DC, and what it leaves the library paints.
            PAINTSTRUCT ps{};
            HDC hdc = BeginPaint(hwnd, &ps);
            if (hdc) ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(win, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(win->GetFont());
        case WM_ENABLE:
            // A control shows its enabled or disabled look as soon as it changes; containers look the same either way.
            if (kind != "layout" && kind != "window") InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case WM_SETTEXT: {
            Impl* impl = TklWinAccess::Impl(win);
            if (kind == "password") {
                // The old secret is wiped before the new one is stored. The case returns without
                // calling DefWindowProcW, which would store the password as the window text.
                WipeText(impl->secret);
                if (lParam) impl->secret = reinterpret_cast<LPCWSTR>(lParam);
                impl->selStart = impl->selEnd = static_cast<int>(impl->secret.size());
                Notify(win, EN_CHANGE);
                return TRUE;
            }
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            // The caret goes to the end of a text that is set.
            impl->selStart = impl->selEnd = static_cast<int>(win->GetText().size());
            InvalidateRect(hwnd, nullptr, TRUE);
            if (IsEditKind(kind)) Notify(win, EN_CHANGE);
            return r;
        }
        case WM_GETDLGCODE:
            // The dialog handling depends on these flags: DLGC_WANTCHARS makes the key filter
            // leave characters to the edit, and DLGC_HASSETSEL makes Tab select the whole text on
            // arrival.
            if (IsEditKind(kind)) return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (kind == "button")
                return DLGC_BUTTON | ((::GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_DEFPUSHBUTTON) ? DLGC_DEFPUSHBUTTON
                                                                                            : DLGC_UNDEFPUSHBUTTON);
            if (kind == "radio") return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (IsButtonKind(kind)) return DLGC_BUTTON;
            if (kind == "static") return DLGC_STATIC;
            break;
        case WM_KEYDOWN:
            if (TklWinAccess::IsDialog(win) && wParam == VK_TAB) return DialogKey(win, msg, wParam);
            break;
        case WM_CHAR: {
            if (IsDialogKey(wParam)) {
                // Tab, Enter and Esc are the dialog's: a control passes them on rather than swallow them.
                if (TklWinAccess::IsDialog(win)) return DialogKey(win, msg, wParam);
                // Sent to the dialog's window rather than handed to DialogKey directly, so the
                // dialog's chain can take the key before the library acts on it.
                if (CTklWin* dlg = NearestDialog(win)) return ::SendMessageW(dlg->GetHWND(), msg, wParam, lParam);
                return 0;
            }
            if (!IsEditKind(kind) || win->IsReadOnly()) break;
            TypeIntoEdit(win, static_cast<char16_t>(wParam));
            return 0;
        }
        case TKLM_GETSECURETEXT: {
            auto* out = reinterpret_cast<rqf::SecureString*>(lParam);
            if (!out) return FALSE;
            Impl* impl = TklWinAccess::Impl(win);
            std::u16string wide = kind == "password" ? impl->secret : win->GetText();
            std::string bytes = win32::Utf16ToUtf8(wide);
            out->SetData(bytes.data(), static_cast<int>(bytes.size()));
            // Both temporary copies, the UTF-8 bytes and the wide text, are wiped once the
            // caller's SecureString has been filled.
            SecureClearString(bytes);
            WipeText(wide);
            return TRUE;
        }
        case TKLM_SETPICTURE:
            // Only the number is stored; Paint looks the picture up each time it draws.
            TklWinAccess::Picture(win) = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TKLM_SETTOOLTIP:
            TklWinAccess::Tooltip(win) = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            return TRUE;
        case ACM_PLAY:
            if (kind != "tkl.animate") break;
            TklWinAccess::Playing(win) = true;
            // The signed cast keeps a count of -1, passed as a huge unsigned wParam, as -1.
            TklWinAccess::PlayCount(win) = static_cast<int>(static_cast<INT_PTR>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TKLM_GETHOSTWINDOW:
            if (kind != "placeholder") break;
            return reinterpret_cast<LRESULT>(SearchHost(win));
        case ACM_STOP:
            if (kind == "placeholder") {
                // wParam 1: the placeholder is to host the search control.
                if (wParam == 1) SearchHost(win);
                return TRUE;
            }
            if (kind != "tkl.animate") break;
            TklWinAccess::Playing(win) = false;
            return TRUE;
        case BM_GETCHECK:
            return win->GetCheck();
        case BM_SETCHECK:
            TklWinAccess::Check(win) = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_GETSTATE:
            return win->GetState();
        case EM_SETREADONLY:
            // Read-only blocks typing alone; WM_SETTEXT still replaces the text.
            TklWinAccess::ReadOnly(win) = wParam != 0;
            return TRUE;
        case EM_SETSEL: {
            if (!IsEditKind(kind)) break;
            Impl* impl = TklWinAccess::Impl(win);
            const int len = static_cast<int>(EditText(win).size());
            // Both values go through int, so a -1 that arrives as 0xFFFFFFFF in a 64-bit parameter
            // is still recognised as -1.
            const INT_PTR start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start == -1) {
                impl->selStart = impl->selEnd;  // no selection; the caret stays
            } else {
                impl->selStart = Clamp(start, len);
                impl->selEnd = Clamp(end, len);
            }
            return 0;
        }
        case EM_GETSEL: {
            if (!IsEditKind(kind)) break;
            Impl* impl = TklWinAccess::Impl(win);
            const DWORD a = static_cast<DWORD>(std::min(impl->selStart, impl->selEnd));
            const DWORD b = static_cast<DWORD>(std::max(impl->selStart, impl->selEnd));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
            // The return value has 16 bits for each position, so beyond 65535 it is -1. The values
            // written through the pointers are complete in either case.
            return a > 0xFFFF || b > 0xFFFF ? -1 : MAKELRESULT(a, b);
        }
        case EM_LIMITTEXT:
            if (!IsEditKind(kind)) break;
            // Affects later typing only: text that is already longer stays, and WM_SETTEXT is not
            // limited.
            TklWinAccess::Impl(win)->maxLen = static_cast<int>(wParam);
            return 0;
        case CB_SHOWDROPDOWN:
            if (kind != "combo") break;
            if (wParam) OpenDropList(win);
            else CloseDropList(win);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return kind == "combo" && TklWinAccess::Impl(win)->dropped ? TRUE : FALSE;
        case CB_ADDSTRING:
            if (!lParam) return -1;
            TklWinAccess::Items(win).emplace_back(reinterpret_cast<LPCWSTR>(lParam));
            return static_cast<LRESULT>(win->GetItems().size() - 1);
        case CB_DELETESTRING: {
            auto& items = TklWinAccess::Items(win);
            // wParam is unsigned, so an index of -1 becomes a huge number and is refused by the
            // same test.
            if (wParam >= items.size()) return -1;
            items.erase(items.begin() + static_cast<long>(wParam));
            // Keeps the selection on the same entry. With entry 3 selected, deleting entry 1 moves
            // it to 2; deleting entry 3 itself leaves nothing selected.
            int& sel = TklWinAccess::CurSel(win);
            if (sel == static_cast<int>(wParam)) sel = -1;
            else if (sel > static_cast<int>(wParam)) --sel;
            return static_cast<LRESULT>(items.size());
        }
        case CB_GETCOUNT:
            return static_cast<LRESULT>(win->GetItems().size());
        case CB_GETCURSEL:
            return win->GetCurSel();
        case CB_SETCURSEL:
            // An index of -1 arrives as a huge number and so clears the selection. No
            // CBN_SELCHANGE is sent here; PickItem sends it for a choice made in the open list.
            if (wParam >= win->GetItems().size()) {
                TklWinAccess::CurSel(win) = -1;
                return -1;
            }
            TklWinAccess::CurSel(win) = static_cast<int>(wParam);
            return static_cast<LRESULT>(wParam);
        case CB_GETLBTEXTLEN:
            if (wParam >= win->GetItems().size()) return -1;
            return static_cast<LRESULT>(win->GetItems()[wParam].size());
        case CB_GETLBTEXT: {
            if (wParam >= win->GetItems().size() || !lParam) return -1;
            const std::u16string& s = win->GetItems()[wParam];
            // The message carries no buffer size, so the caller must provide room for the length
            // from CB_GETLBTEXTLEN plus one for the terminator.
            std::copy(s.begin(), s.end(), reinterpret_cast<LPWSTR>(lParam));
            reinterpret_cast<LPWSTR>(lParam)[s.size()] = 0;
            return static_cast<LRESULT>(s.size());
        }
        case CB_RESETCONTENT:
            TklWinAccess::Items(win).clear();
            TklWinAccess::CurSel(win) = -1;
            return 0;
        case WM_LBUTTONDOWN:
            // Bit 0x4 marks the button as pressed. Paint shows it, and the button-up below needs
            // it to count as a click.
            if (IsButtonKind(kind)) TklWinAccess::State(win) |= 0x4;
            if (IsEditKind(kind)) ::SetFocus(hwnd);
            break;
        case WM_LBUTTONUP:
            if (IsButtonKind(kind) && (win->GetState() & 0x4)) {
                TklWinAccess::State(win) &= ~0x4;
                // A button disabled between press and release drops its pressed state but sends no
                // command.
                if (!win->IsWindowEnabled()) return 0;
                // The check state changes before BN_CLICKED is sent, so the handler reads the new
                // state.
                if (kind == "check") TklWinAccess::Check(win) = win->GetCheck() ? 0 : 1;
                if (kind == "radio") {
                    // All radio buttons under the same parent form one group. Each of them is
                    // cleared, this one included, and this one is then set.
                    for (CTklWin* sibling : win->GetParent() ? win->GetParent()->GetChildren() : std::vector<CTklWin*>{}) {
                        if (sibling->GetKind() == "radio") TklWinAccess::Check(sibling) = 0;
                    }
                    TklWinAccess::Check(win) = 1;
                }
                if (kind == "combo") {
                    // A click opens the drop-down list, or closes it when it is open.
                    if (TklWinAccess::Impl(win)->dropped) CloseDropList(win);
                    else OpenDropList(win);
                    // A combo reports through its CBN_ codes only, so it does not go on to send
                    // BN_CLICKED.
                    return 0;
                }
                Notify(win, BN_CLICKED);
                return 0;
            }
            break;
        case WM_SIZE:
            // Keeps the search host filling the placeholder, as it did when it was created; lParam
            // holds the new client width and height.
            if (HWND host = TklWinAccess::Impl(win)->searchHost; host && ::IsWindow(host))
                ::MoveWindow(host, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            break;
        // The second message is what RescaleChildren sends to each child. The child handles it
        // here in the same way, so the change travels down the whole tree.
        case WM_DPICHANGED:
        case WM_TKL_DPICHANGED:
            RescaleChildren(win);
            return 0;
        case WM_COMMAND:
            // A pane of a layout (a window or a container) hands its controls' commands on, so that they reach
            // the dialog.
            if (kind != "window" && kind != "container") break;
            if (HWND parent = ::GetParent(hwnd)) return ::SendMessageW(parent, msg, wParam, lParam);
            break;
        case WM_SETCURSOR:
            // A link shows the hand while it can be clicked.
            if (kind != "hyperlink" || LOWORD(lParam) != HTCLIENT || !win->IsWindowEnabled()) break;
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool CTklWin::IsDroppedDown() const { return m_kind == "combo" && TklWinAccess::Impl(const_cast<CTklWin*>(this))->dropped; }

// Chooses an entry of the open list: stores it, notifies CBN_SELCHANGE, fills the linked edit and
// closes the list, in that order. Returns false only when the list is closed or the index is out
// of range.
bool CTklWin::PickItem(int index) {
    if (!IsDroppedDown() || index < 0 || index >= static_cast<int>(m_items.size())) return false;
    // Any of the notifications below may destroy the window, so its existence is checked through
    // this copy before the object is used again.
    const HWND h = m_hwnd;
    // Stored before the notification, so a handler that asks with CB_GETCURSEL gets the new entry.
    m_curSel = index;
    Notify(this, CBN_SELCHANGE);
    if (!::IsWindow(h)) return true;
    // The picked entry's text goes to the combo button's edit.
    if (int buddy = TklWinAccess::Impl(this)->buddy) {
        // The edit is searched for in the whole dialog, since it may sit in another pane than the
        // button. Outside a dialog the search starts at the button's parent.
        CTklWin* dlg = NearestDialog(this);
        CTklWin* scope = dlg ? dlg : GetParent();
        if (CTklWin* edit = scope ? scope->GetDlgItem(buddy) : nullptr) edit->SetWindowTextW(m_items[static_cast<size_t>(index)].c_str());
    }
    if (::IsWindow(h)) CloseDropList(this);
    return true;
}

}  // namespace QZ
