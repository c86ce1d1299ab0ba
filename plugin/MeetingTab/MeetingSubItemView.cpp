/*
 * Measures and draws the pieces of a meeting row: text lines, the time line, links and three-slice
 * image buttons. While a CRowLayoutMemo is current on the thread, look-ups of text sizes, strings,
 * DPI and locale patterns go through it, so repeated values are worked out once. Constructors pick
 * colours by index and take counted shared fonts, which destructors give back. CalcTextRect gives
 * a view's size and OnDrawText or OnDrawItem paints it, so the two must agree on fonts and parts
 * or text is cut off.
 */
#include "MeetingSubItemView.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "ContactMgr.h"
#include "I18NHelper.h"
#include "MeetingPlugin.h"
#include "StringHelper.h"
#include "TklWindowImpl.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLinkBlue = RGB(4, 159, 217);

// Views refer to these by position, so entries may be changed in place but not inserted or moved.
// Index 12 is the subject's normal colour, RGB(52, 53, 55), and index 13, white, serves it when
// selected or in the branch state.
constexpr COLORREF kColors[32] = {
    RGB(245, 245, 246), RGB(238, 238, 238), RGB(238, 238, 238), kLinkBlue,           kLinkBlue,
    RGB(245, 245, 246), RGB(245, 245, 246), RGB(238, 238, 238), RGB(79, 80, 81),     RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(30, 42, 60),    RGB(52, 53, 55),    kWhite,              RGB(133, 134, 136),
    kWhite,             RGB(133, 134, 136), kWhite,             RGB(154, 155, 157),  kWhite,
    RGB(154, 155, 157), kWhite,             kLinkBlue,          kWhite,              kWhite,
    RGB(174, 174, 175), RGB(0, 115, 204),   RGB(174, 174, 175), kWhite,              kLinkBlue,
    kWhite,             kWhite,
};

constexpr int kBufferSize = 260;
constexpr UINT kHostTextId = 136;
constexpr UINT kDetailTextId = 134, kDetailHintId = 135;
constexpr UINT kRoomHostTextId = 60160, kRoomHostHintId = 60161;
constexpr UINT kRoomAttendeeTextId = 60158, kRoomAttendeeHintId = 60159;
constexpr int kActionMinTextWidth = 49;


// The low twelve bits hold one value and 0x1000 is a separate flag, so both tests can pass: 0x1001
// is selected and branch, 0x1000 branch alone.
bool IsSelectedState(int state) { return (state & 0xFFF) == 1; }
bool IsBranchState(int state) { return (state & 0x1000) != 0; }

// Measures one line in the font on a DC.
RECT MeasureOn(HDC dc, const std::u16string& text, HFONT font) {
    RECT r{};
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    if (old) SelectObject(dc, old);
    return r;
}

// Innermost memo of this thread, null while there is none. Being thread-local, it needs no lock.
thread_local CRowLayoutMemo* t_layoutMemo = nullptr;

// One font handle for a size and DPI pair, with the number of holds still open on it. The handle
// lives until users falls to zero.
struct SharedFont {
    int points;
    int dpi;
    HFONT font;
    int users;
};
std::mutex g_sharedFontsLock;
std::vector<SharedFont> g_sharedFonts;  // a few: one per size and DPI in use

// Call with g_sharedFontsLock held, and keep holding it while the iterator is used: adding or
// erasing an entry can invalidate it.
std::vector<SharedFont>::iterator FindSharedFont(HFONT font) {
    return std::find_if(g_sharedFonts.begin(), g_sharedFonts.end(),
                        [font](const SharedFont& shared) { return shared.font == font; });
}

bool SharedFontSize(HFONT font, int& points, int& dpi) {
    std::lock_guard<std::mutex> lock(g_sharedFontsLock);
    auto shared = FindSharedFont(font);
    if (shared == g_sharedFonts.end()) return false;
    points = shared->points;
    dpi = shared->dpi;
    return true;
}

// What a font measures by, put in front of the text: a shared font's size and DPI, or any other font's description,
// of fixed length up to the face name, which ends at its NUL.
void AppendFontKey(std::u16string& key, HFONT font) {
    int points = 0, dpi = 0;
    if (SharedFontSize(font, points, dpi)) {
        // The leading character 2, 1 or 0 tells the three key forms apart, so a size cannot be
        // taken for a font description. A shared 10-point font at 96 dpi puts the characters 2, 10
        // and 96 before the text.
        key += u'\2';
        key += static_cast<char16_t>(points);
        key += static_cast<char16_t>(dpi);
        return;
    }
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof(lf), &lf) != static_cast<int>(sizeof(lf))) {
        key += u'\0';
        return;
    }
    const int32_t numbers[] = {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                               lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                               lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily};
    key += u'\1';
    // Each number is split into two 16-bit halves, low first, so no bits are lost: a height of -13
    // adds 0xFFF3 and 0xFFFF.
    for (int32_t n : numbers) {
        key += static_cast<char16_t>(static_cast<uint32_t>(n) & 0xFFFF);
        key += static_cast<char16_t>(static_cast<uint32_t>(n) >> 16);
    }
    size_t face = 0;
    while (face < std::size(lf.lfFaceName) && lf.lfFaceName[face]) ++face;
    key.append(lf.lfFaceName, face);
    key += u'\0';
}

RECT MeasureOnScreen(const std::u16string& text, HFONT font) {
    CRowLayoutMemo* memo = t_layoutMemo;
    if (memo) {
        // The memo's own key buffer: most texts of a rebuild are measured already, and a look-up then allocates
        // nothing.
        std::u16string& key = memo->m_key;
        key.clear();
        AppendFontKey(key, font);
        key += text;
        auto found = memo->m_textSizes.find(key);
        if (found != memo->m_textSizes.end()) return found->second;
    }
    // A null window gives the screen's DC, so the size does not depend on the DC that later
    // paints.
    HDC dc = GetWindowDC(nullptr);
    RECT r = MeasureOn(dc, text, font);
    ReleaseDC(nullptr, dc);
    if (memo) memo->m_textSizes.emplace(memo->m_key, r);
    return r;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

std::u16string LocaleInfo(LCTYPE type) {
    WCHAR buffer[kBufferSize] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, kBufferSize);
    return buffer;
}

WCHAR LowerAscii(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// The run of a pattern letter in a format: from the letter's first place (any case), every following character
// that is the letter; position -1 and an empty run when the letter is absent.
std::u16string Run(const std::u16string& format, WCHAR letter, int& position) {
    // The letter must be passed in lower case, since the loop compares it with lowered characters.
    // In h:mm:ss tt the letter m gives position 2 and the run mm.
    const WCHAR needle[2] = {letter, 0};
    const WCHAR* at = WcsStrNoCase(format.c_str(), needle);
    if (!at) {
        position = -1;
        return {};
    }
    position = static_cast<int>(at - format.c_str());
    const WCHAR* end = at;
    while (*end && LowerAscii(*end) == letter) ++end;
    return std::u16string(at, end);
}

// Two runs joined by the separator, in the order in which they stand in the format.
std::u16string JoinRuns(const std::u16string& format, WCHAR first, WCHAR second, const std::u16string& separator) {
    int firstPos = -1, secondPos = -1;
    std::u16string a = Run(format, first, firstPos);
    std::u16string b = Run(format, second, secondPos);
    // The locale decides the order: in dd.MM.yyyy the m run stands at 3 and the d run at 0, so
    // they swap and give dd.MM, while M/d/yyyy stays M/d. An absent letter has position -1, yet
    // the separator is still written.
    if (secondPos < firstPos) std::swap(a, b);
    std::u16string out;
    FormatString(out, u"%s%s%s", a.c_str(), separator.c_str(), b.c_str());
    return out;
}

std::u16string FormatTime(const SYSTEMTIME& time, const std::u16string& picture) {
    // A 24-hour format such as HH:mm:ss has no t, so its AM/PM picture is empty and so is the
    // text.
    if (picture.empty()) return {};
    WCHAR buffer[kBufferSize] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), buffer, kBufferSize);
    return buffer;
}

std::u16string FormatDate(const SYSTEMTIME& date, const std::u16string& picture) {
    if (picture.empty()) return {};
    WCHAR buffer[kBufferSize] = {};
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &date, picture.c_str(), buffer, kBufferSize);
    return buffer;
}

const char16_t kTimeSeparator[] = u" - ";

}  // namespace

// Memos nest: the new one hides the outer one until its destructor puts that back. They must
// therefore die in reverse order, on the thread that made them.
CRowLayoutMemo::CRowLayoutMemo() : m_pOuter(t_layoutMemo) { t_layoutMemo = this; }
CRowLayoutMemo::~CRowLayoutMemo() { t_layoutMemo = m_pOuter; }
CRowLayoutMemo* CRowLayoutMemo::Current() { return t_layoutMemo; }

COLORREF GetColor(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kColors))) return RGB(0, 0, 0);
    return kColors[index];
}

RECT GetTextRect(const std::u16string& text, HFONT font) {
    if (text.empty()) return RECT{};
    return MeasureOnScreen(text, font);
}

std::u16string RowString(UINT id) {
    CRowLayoutMemo* memo = t_layoutMemo;
    if (!memo) return CI18NHelper::GetInstance()->GetString(g_hInstance, id);
    auto found = memo->m_strings.find(id);
    if (found == memo->m_strings.end())
        found = memo->m_strings.emplace(id, CI18NHelper::GetInstance()->GetString(g_hInstance, id)).first;
    return found->second;
}

std::u16string MakeHostText(const std::u16string& hostEmail) {
    CRowLayoutMemo* memo = CRowLayoutMemo::Current();
    // The result is kept per email for the memo's life, so the contact look-up runs once per host,
    // and a name changed meanwhile shows only with a later memo.
    if (memo) {
        auto found = memo->m_hostTexts.find(hostEmail);
        if (found != memo->m_hostTexts.end()) return found->second;
    }
    std::u16string name = CContactMgr::GetInstance()->GetDisplayNameByEmail(hostEmail);
    std::u16string host = RowString(kHostTextId);
    std::u16string out;
    FormatString(out, u"%s (%s)", name.c_str(), host.c_str());
    if (memo) memo->m_hostTexts.emplace(hostEmail, out);
    return out;
}

HFONT CreateSubItemFont(int points, int dpi) {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, where a positive
    // one would mean the cell height.
    lf.lfHeight = -ScaleByDpi(points, dpi);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DRAFT_QUALITY;
    const char16_t face[] = u"Segoe UI";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// Adds takers to the count in one step, one for each slot that will hold the handle; each of them
// later needs its own ReleaseViewFont.
HFONT TakeSharedSubItemFont(int points, int dpi, int takers) {
    std::lock_guard<std::mutex> lock(g_sharedFontsLock);
    for (SharedFont& shared : g_sharedFonts) {
        if (shared.points == points && shared.dpi == dpi) {
            shared.users += takers;
            return shared.font;
        }
    }
    // Made under the lock, so two threads asking for one size do not both create a font. A failed
    // creation is not recorded, and the next call tries again.
    HFONT font = CreateSubItemFont(points, dpi);
    if (font) g_sharedFonts.push_back(SharedFont{points, dpi, font, takers});
    return font;
}

// Takes shared and private fonts alike. A shared one is deleted by its last user: a lone subject
// view takes 3 holds, and its three releases count 2, 1, 0. A font missing from the list counts as
// the view's own and is deleted at once.
void ReleaseViewFont(HFONT font) {
    if (!font) return;
    {
        std::lock_guard<std::mutex> lock(g_sharedFontsLock);
        auto shared = FindSharedFont(font);
        if (shared != g_sharedFonts.end()) {
            if (--shared->users > 0) return;
            g_sharedFonts.erase(shared);
        }
    }
    // The entry of a shared font is gone by now, so no other view can be handed this handle while
    // it is deleted.
    DeleteObject(font);
}

// ----- three-slice text ----------------------------------------------------------------------------------------

namespace {
// A length at 96 dpi at another.
int Scaled(int length, int dpi) { return dpi == 96 ? length : MulDiv(length, dpi, 96); }
}  // namespace

void CImageText::SetPictures(QZ::ITklPic* left, QZ::ITklPic* middle, QZ::ITklPic* right) {
    m_pLeftPic = left;
    m_pMiddlePic = middle;
    m_pRightPic = right;
}

RECT CImageText::CalcRect(RECT& out, const std::u16string& text, HFONT font) {
    if (!m_bAutoSize) {
        out = m_rcFixed;
        return out;
    }
    auto w = [this](const QZ::ITklPic* pic) { return pic ? Scaled(pic->GetWidth(), m_nDpi) : 0; };
    auto h = [this](const QZ::ITklPic* pic) { return pic ? Scaled(pic->GetHeight(), m_nDpi) : 0; };
    const RECT textRect = GetTextRect(text, font);
    // The middle takes the widest of picture, text and minimum, and the ends are added to it. With
    // a minimum of 49, a narrower picture, text 30 wide and ends of 4 each at 96 dpi, the width is
    // 49 + 8 = 57. MulDiv rounds to nearest, so at 144 dpi 49 becomes 74.
    const int middle = std::max(w(m_pMiddlePic), std::max(Width(textRect), Scaled(m_nMinTextWidth, m_nDpi)));
    const int height = std::max(h(m_pMiddlePic), Height(textRect));
    out = RECT{0, 0, w(m_pLeftPic) + middle + w(m_pRightPic), height};
    return out;
}

bool CImageText::Draw(HDC hdc, const std::u16string& text, RECT rc, int state, HFONT font, COLORREF color) {
    // The three come together; drawing with a slice missing would leave a hole in the button.
    if (!m_pLeftPic || !m_pMiddlePic || !m_pRightPic) return false;
    // Overrides beat what the caller passes. A colour of 0 means none is set, so black cannot be
    // forced this way.
    if (m_hFontOverride) font = m_hFontOverride;
    if (m_clrOverride) color = m_clrOverride;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);

    const RECT left{rc.left, rc.top, rc.left + Scaled(m_pLeftPic->GetWidth(), m_nDpi), rc.bottom};
    const RECT right{rc.right - Scaled(m_pRightPic->GetWidth(), m_nDpi), rc.top, rc.right, rc.bottom};
    const RECT middle{left.right, rc.top, right.left, rc.bottom};
    m_pLeftPic->Draw(hdc, left, state);
    m_pMiddlePic->Draw(hdc, middle, state);
    m_pRightPic->Draw(hdc, right, state);

    // The text keeps its own size over a slice that is too small, centred on it.
    RECT textRc = middle;
    const RECT size = GetTextRect(text, font);
    const int needWidth = std::max(Width(size), Scaled(m_nMinTextWidth, m_nDpi));
    if (Width(textRc) < needWidth) {
        const int extra = needWidth - Width(textRc);
        // An odd shortfall is split unevenly so that nothing is lost: 5 pixels become 2 on the
        // left and 3 on the right.
        textRc.left -= extra / 2;
        textRc.right += extra - extra / 2;
    }
    if (Height(textRc) < Height(size)) {
        const int extra = Height(size) - Height(textRc);
        textRc.top -= extra / 2;
        textRc.bottom += extra - extra / 2;
    }

    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    const COLORREF oldColor = ::SetTextColor(hdc, color);
    if (!text.empty()) {
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textRc,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    if (oldFont) SelectObject(hdc, oldFont);
    ::SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    return true;
}

// ----- text lines ----------------------------------------------------------------------------------------------

CTextViewSubItem::CTextViewSubItem(QZ::CTklWin* owner, int ctrlId) : QZ::CViewSubItem(owner, ctrlId) {}

// The setters hand ownership of their fonts to the view, so the five slots are released here. An
// unused slot is null and is skipped.
CTextViewSubItem::~CTextViewSubItem() {
    for (HFONT font : {m_hNormalFont, m_hSelectedFont, m_hBranchFont, m_hHotFont, m_hBaseFont}) ReleaseViewFont(font);
}

void CTextViewSubItem::Replace(HFONT& slot, HFONT font) {
    // A shared font was taken once more for the slot; a font of the view's own stays when set again.
    int points = 0, dpi = 0;
    // With 5 users of a shared font, taking it again for the same slot has raised the count to 6,
    // and releasing the old hold brings it back to 5. For a private font the same release would
    // delete the handle about to be stored.
    if (slot && (slot != font || SharedFontSize(slot, points, dpi))) ReleaseViewFont(slot);
    slot = font;
}

void CTextViewSubItem::SetNormalFont(HFONT font, COLORREF color) {
    Replace(m_hNormalFont, font);
    m_clrNormal = color;
}
void CTextViewSubItem::SetSelectedFont(HFONT font, COLORREF color) {
    Replace(m_hSelectedFont, font);
    m_clrSelected = color;
}
void CTextViewSubItem::SetBranchFont(HFONT font, COLORREF color) {
    Replace(m_hBranchFont, font);
    m_clrBranch = color;
}
void CTextViewSubItem::SetHotFont(HFONT font, COLORREF color) {
    Replace(m_hHotFont, font);
    m_clrHot = color;
}
void CTextViewSubItem::SetBaseFont(HFONT font) {
    Replace(m_hBaseFont, font);
    SetFont(font);
}

void CTextViewSubItem::UseSharedFont(int points, COLORREF normal, COLORREF selected, std::optional<COLORREF> branch) {
    // The number taken must match the slots filled below: normal and selected make 2, a branch
    // colour makes 3. Too few would let the font be deleted while a slot still holds it.
    HFONT font = TakeSharedSubItemFont(points, Dpi(), branch ? 3 : 2);
    SetNormalFont(font, normal);
    SetSelectedFont(font, selected);
    if (branch) SetBranchFont(font, *branch);
}

int CTextViewSubItem::Dpi() const {
    CRowLayoutMemo* memo = t_layoutMemo;
    if (!memo || !m_pOwner) return GetDpi();
    return memo->WindowDpi(m_pOwner, [this] { return static_cast<int>(GetDpi()); });
}

std::u16string CTextViewSubItem::GetText() { return m_strText; }

RECT CTextViewSubItem::CalcTextRect() {
    RECT out{};
    return CalcTextRect(out, false);
}

RECT CTextViewSubItem::CalcTextRect(RECT& out, bool bold) {
    // Bold means the selected font; a view without one is measured with the normal font.
    HFONT font = bold && m_hSelectedFont ? m_hSelectedFont : m_hNormalFont;
    // The text as set, not a copy from GetText: a view that composes its text measures it itself.
    out = MeasureOnScreen(m_strText, font);
    return out;
}

void CTextViewSubItem::OnDrawText(HDC hdc, RECT rc, int state) {
    const std::u16string text = GetText();
    if (text.empty()) return;
    HFONT font = nullptr;
    COLORREF color = 0;
    // The first match whose font is set wins: selected, branch, hot, normal. State 0x1001 takes
    // the selected font, and 0x1000 in a view without a branch font falls through to the normal
    // one.
    if (m_hSelectedFont && IsSelectedState(state)) {
        font = m_hSelectedFont;
        color = m_clrSelected;
    } else if (m_hBranchFont && IsBranchState(state)) {
        font = m_hBranchFont;
        color = m_clrBranch;
    } else if (m_hHotFont && (state & 0xFFF) == 2) {
        font = m_hHotFont;
        color = m_clrHot;
    } else if (m_hNormalFont) {
        font = m_hNormalFont;
        color = m_clrNormal;
    }
    HGDIOBJ oldFont = nullptr;
    if (font) {
        oldFont = SelectObject(hdc, font);
        ::SetTextColor(hdc, color);
    }
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    if (oldFont) SelectObject(hdc, oldFont);
    ::SetTextColor(hdc, 0);
}

// Cursors loaded with a null instance are shared system cursors, so the view does not destroy
// them.
CLinkTextViewSubItem::CLinkTextViewSubItem(QZ::CTklWin* owner, int ctrlId)
    : CTextViewSubItem(owner, ctrlId),
      m_hHandCursor(LoadCursorW(nullptr, IDC_HAND)),
      m_hArrowCursor(LoadCursorW(nullptr, IDC_ARROW)) {}

void CLinkTextViewSubItem::OnMouseMove(POINT) {
    if (m_bEnable) SetCursor(m_hHandCursor);
}

void CLinkTextViewSubItem::OnMouseLeave() {
    if (m_bEnable) SetCursor(m_hArrowCursor);
}

// ----- the row's lines -----------------------------------------------------------------------------------------

CMeetingSubjectView::CMeetingSubjectView(QZ::CTklWin* owner, int ctrlId) : CTextViewSubItem(owner, ctrlId) {
    UseSharedFont(10, GetColor(12), GetColor(13), GetColor(13));
}

CMeetingHostView::CMeetingHostView(QZ::CTklWin* owner, int ctrlId) : CTextViewSubItem(owner, ctrlId) {
    UseSharedFont(8, GetColor(18), GetColor(19), GetColor(19));
}

CMeetingLocationView::CMeetingLocationView(QZ::CTklWin* owner, int ctrlId) : CTextViewSubItem(owner, ctrlId) {
    UseSharedFont(8, GetColor(20), GetColor(21), GetColor(21));
}

CMeetingDetailView::CMeetingDetailView(QZ::CTklWin* owner, int ctrlId) : CLinkTextViewSubItem(owner, ctrlId) {
    // No branch colour is given, so in the branch state this link keeps its normal look unless it
    // is selected as well.
    UseSharedFont(8, GetColor(22), GetColor(23));
    SetText(RowString(kDetailTextId));
    SetHint(RowString(kDetailHintId));
}

CTQRJoinInMeravoView::CTQRJoinInMeravoView(QZ::CTklWin* owner, int ctrlId) : CLinkTextViewSubItem(owner, ctrlId) {
    UseSharedFont(8, GetColor(29), GetColor(30));
    // Control id 2009 gets the attendee wording and other ids the host wording, so one class
    // serves both kinds of link.
    const bool attendee = ctrlId == 2009;
    SetText(RowString(attendee ? kRoomAttendeeTextId : kRoomHostTextId));
    SetHint(RowString(attendee ? kRoomAttendeeHintId : kRoomHostHintId));
}

// ----- time line -----------------------------------------------------------------------------------------------

CMeetingTimeView::CMeetingTimeView(QZ::CTklWin* owner, int ctrlId)
    : CTextViewSubItem(owner, ctrlId),
      m_clrA(GetColor(14)),
      m_clrASelected(GetColor(15)),
      m_clrB(GetColor(16)),
      m_clrBSelected(GetColor(17)) {
    // One handle fills four members, so four holds are taken to match the four releases in the
    // destructor.
    m_hFontA = m_hFontASelected = m_hFontB = m_hFontBSelected = TakeSharedSubItemFont(8, Dpi(), 4);
}

CMeetingTimeView::~CMeetingTimeView() {
    for (HFONT font : {m_hFontA, m_hFontASelected, m_hFontB, m_hFontBSelected}) ReleaseViewFont(font);
}

void CMeetingTimeView::SetTimes(const SYSTEMTIME& start, const SYSTEMTIME& end, int dayRelation) {
    // Outside a rebuild the pictures are worked out for this line alone.
    CRowLayoutMemo* memo = CRowLayoutMemo::Current();
    std::unique_ptr<CRowLayoutMemo> own;
    if (!memo) {
        // Constructing it also makes it the thread's current memo; that ends when own dies as this
        // method returns.
        own = std::make_unique<CRowLayoutMemo>();
        memo = own.get();
    }
    // The flag keeps the locale reads to one round per memo, so a changed regional setting is
    // picked up by a later one. From h:mm:ss tt come h:mm and tt, and from M/d/yyyy comes M/d.
    if (!memo->m_bPictures) {
        const std::u16string timeFormat = LocaleInfo(LOCALE_STIMEFORMAT);
        const std::u16string timeSeparator = LocaleInfo(LOCALE_STIME);
        const std::u16string dateFormat = LocaleInfo(LOCALE_SSHORTDATE);
        const std::u16string dateSeparator = LocaleInfo(LOCALE_SDATE);
        // Hours and minutes, the AM/PM mark, and month and day: seconds and the year are left out.
        memo->m_timePicture = JoinRuns(timeFormat, u'h', u'm', timeSeparator);
        int ampmPos = -1;
        memo->m_ampmPicture = Run(timeFormat, u't', ampmPos);
        memo->m_datePicture = JoinRuns(dateFormat, u'm', u'd', dateSeparator);
        memo->m_bPictures = true;
    }

    auto texts = [memo](const SYSTEMTIME& t) {
        auto four = [](WORD a, WORD b, WORD c, WORD d) {
            // Packs four 16-bit fields into one number without overlap: 14, 30, 0, 0 gives
            // 0x000E001E00000000.
            return uint64_t{a} << 48 | uint64_t{b} << 32 | uint64_t{c} << 16 | d;
        };
        // All eight fields take part, so a hit means an identical time and the cached texts can be
        // used as they are.
        const CRowLayoutMemo::TimeKey key{four(t.wYear, t.wMonth, t.wDayOfWeek, t.wDay),
                                          four(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds)};
        auto found = memo->m_timeTexts.find(key);
        if (found == memo->m_timeTexts.end()) {
            found = memo->m_timeTexts
                        .emplace(key, std::array<std::u16string, 3>{FormatDate(t, memo->m_datePicture),
                                                                    FormatTime(t, memo->m_timePicture),
                                                                    FormatTime(t, memo->m_ampmPicture)})
                        .first;
        }
        return Texts{found->second[0], found->second[1], found->second[2]};
    };
    m_start = texts(start);
    m_end = texts(end);
    m_nDayRelation = dayRelation;
    // GetText composes from the fields just set, so it has to run after them.
    const std::u16string text = GetText();
    SetText(text);
    SetHint(text);
}

// Picks what stands on each side of the separator; entries a case does not name stay as passed in,
// so hand over empty strings. 0 shows two times, 1 start time and end date, 2 two dates, 3 start
// date and end time. Another value leaves both sides blank.
void CMeetingTimeView::Parts(std::u16string parts[4]) const {
    switch (m_nDayRelation) {
        case 0:
            parts[0] = m_start.time, parts[1] = m_start.ampm, parts[2] = m_end.time, parts[3] = m_end.ampm;
            break;
        case 1:
            parts[0] = m_start.time, parts[1] = m_start.ampm, parts[2] = m_end.date;
            break;
        case 2:
            parts[0] = m_start.date, parts[2] = m_end.date;
            break;
        case 3:
            parts[0] = m_start.date, parts[2] = m_end.time, parts[3] = m_end.ampm;
            break;
        default:
            break;
    }
}

std::u16string CMeetingTimeView::GetText() {
    std::u16string parts[4];
    Parts(parts);
    std::u16string out;
    out.reserve(parts[0].size() + parts[1].size() + std::size(kTimeSeparator) + parts[2].size() + parts[3].size());
    out.append(parts[0]).append(parts[1]).append(kTimeSeparator).append(parts[2]).append(parts[3]);
    return out;
}

RECT CMeetingTimeView::CalcTextRect(RECT& out, bool bold) {
    std::u16string parts[4];
    Parts(parts);
    HFONT a = bold ? m_hFontASelected : m_hFontA;
    HFONT b = bold ? m_hFontBSelected : m_hFontB;
    const RECT p1 = GetTextRect(parts[0], a);
    // Widths are measured part by part because the AM/PM marks may use another font than the
    // times. The sum must cover the same parts in the same fonts as OnDrawText, or the line is
    // clipped or leaves a gap.
    const int width = Width(p1) + Width(GetTextRect(parts[1], b)) + Width(GetTextRect(kTimeSeparator, a)) +
                      Width(GetTextRect(parts[2], a)) + Width(GetTextRect(parts[3], b));
    out = RECT{0, 0, width, Height(p1)};
    return out;
}

void CMeetingTimeView::OnDrawText(HDC hdc, RECT rc, int state) {
    const bool selected = IsSelectedState(state) || IsBranchState(state);
    HFONT fontA = selected ? m_hFontASelected : m_hFontA;
    HFONT fontB = selected ? m_hFontBSelected : m_hFontB;
    const COLORREF colorA = selected ? m_clrASelected : m_clrA;
    const COLORREF colorB = selected ? m_clrBSelected : m_clrB;

    std::u16string parts[4];
    Parts(parts);
    const std::u16string separator = kTimeSeparator;
    // Measured on the screen DC as in CalcTextRect, so the boxes add up to the width given there.
    HDC screen = GetWindowDC(nullptr);
    const RECT s1 = MeasureOn(screen, parts[0], fontA);
    const RECT s2 = MeasureOn(screen, parts[1], fontB);
    const RECT ss = MeasureOn(screen, separator, fontA);
    const RECT s3 = MeasureOn(screen, parts[2], fontA);
    const RECT s4 = MeasureOn(screen, parts[3], fontB);
    ReleaseDC(nullptr, screen);

    // Each box starts where the last one ended, and the AM/PM marks are aligned to the bottom of
    // their time. With rc.left 10 and widths 30, 15, 12, 35 and 15 the boxes start at 10, 40, 55,
    // 67 and 102.
    const RECT r1{rc.left, rc.top, rc.left + Width(s1), rc.top + Height(s1)};
    const RECT r2{r1.right, r1.bottom - Height(s2), r1.right + Width(s2), r1.bottom};
    const RECT rs{r2.right, r1.top, r2.right + Width(ss), r1.bottom};
    const RECT r3{rs.right, r1.top, rs.right + Width(s3), r1.top + Height(s3)};
    const RECT r4{r3.right, r3.bottom - Height(s4), r3.right + Width(s4), r3.bottom};

    auto group = [&](HFONT font, COLORREF color, std::initializer_list<std::pair<const std::u16string*, RECT>> items) {
        HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
        const COLORREF oldColor = ::SetTextColor(hdc, color);
        for (const auto& [text, r] : items) {
            if (text->empty()) continue;
            RECT box = r;
            DrawTextW(hdc, text->c_str(), static_cast<int>(text->size()), &box,
                      DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
        }
        if (oldFont) SelectObject(hdc, oldFont);
        ::SetTextColor(hdc, oldColor);
    };
    group(fontA, colorA, {{&parts[0], r1}, {&separator, rs}, {&parts[2], r3}});
    group(fontB, colorB, {{&parts[1], r2}, {&parts[3], r4}});
}

// ----- action buttons ------------------------------------------------------------------------------------------

CMeetingActionView::CMeetingActionView(QZ::CTklWin* owner, int ctrlId)
    : CLinkTextViewSubItem(owner, ctrlId), m_clrDisabledText(GetColor(25)) {
    m_nMinTextWidth = kActionMinTextWidth;
    m_nDpi = Dpi();
    // m_hBaseFont holds this font, and the base class destructor releases it.
    SetBaseFont(TakeSharedSubItemFont(10, m_nDpi));
    SetTextColor(GetColor(24), kWhite);
}

CMeetingActionView::~CMeetingActionView() = default;

void CMeetingActionView::SetAction(const std::u16string& text, const std::u16string& hint, int kind, bool disabled) {
    SetText(text);
    SetHint(hint);
    // Compared before m_nKind is overwritten, so pictures are looked up only when the kind
    // changes.
    if (kind != m_nKind) {
        if (kind == 2) {
            SetPictures(QZ::CTklApp::GetPic(50296), QZ::CTklApp::GetPic(50297), QZ::CTklApp::GetPic(50298));
        } else {
            SetPictures(QZ::CTklApp::GetPic(50293), QZ::CTklApp::GetPic(50294), QZ::CTklApp::GetPic(50295));
        }
    }
    m_nKind = kind;
    m_bEnable = !disabled;
    // 3 is the disabled value: OnDrawItem turns it into the disabled text colour and passes it to
    // the pictures as their state.
    const int check = disabled ? 3 : 0;
    if (kind == 2) {
        SetCheck(check);
    } else {
        m_nCheck = check;
    }
}

RECT CMeetingActionView::CalcTextRect(RECT& out, bool) {
    if (m_nKind == 1 || m_nKind == 2) return CalcRect(out, m_strText, m_hFont);
    out = RECT{};
    return out;
}

void CMeetingActionView::OnDrawItem(HDC hdc, RECT row, int) {
    if (!m_bVisible) return;
    const RECT rc = CalculateRectByAlignment(row);
    m_rcDraw = rc;
    const COLORREF color = m_nCheck == 3 ? m_clrDisabledText : m_clrText;
    // The state passed in by the caller is ignored: the button looks the way m_nCheck says.
    Draw(hdc, m_strText, rc, m_nCheck, m_hFont, color);
}
