// Recording device contexts, GDI objects and text layout with the fixed metrics documented in gdi.h.
#include <algorithm>
#include <utility>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <windows.h>

#include "window_internal.h"

namespace {

// Set once when an object is created, and decides which slot of a DC SelectObject fills and which
// calls accept the handle: FillRect takes only a Brush, GetObjectW only a Font.
enum class ObjKind { Font, Brush, Pen };

// One struct serves all three kinds, and kind tells which fields count: font for a Font, color for
// a Brush or Pen. kind has no default, so whoever creates an object must set it before registering
// it with NewObject.
struct GdiObject {
    ObjKind kind;
    LOGFONTW font{};
    COLORREF color = 0;
    int width = 1;
    // Keeps DeleteObject from erasing the object and LiveGdiObjects from counting it.
    bool stock = false;
    bool hollow = false;
};

// The part of a DC that SaveDC copies and RestoreDC puts back as a whole, so an attribute added
// here is saved without further code. A null font, brush or pen means nothing was selected yet,
// and readers then use the system font, a white brush or a black pen.
struct DcState {
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    bool clipped = false;
    // Meaningful only while clipped is true; it has then already been cut to the limits of the DC
    // by IntersectClipRect.
    RECT clip{};
    POINT pos{};
};

struct Dc {
    HWND hwnd = nullptr;
    bool memory = false;
    bool paint = false;
    bool hasBase = false;  // a paint DC draws only into its update rectangle
    RECT base{};
    DcState state;
    std::vector<DcState> saved;
    std::vector<win32::DrawRecord> records;
};

// All shared state of the recorder. Objects and DCs are owned here and known outside only by
// handle. The mutex is recursive because public calls nest while holding it, as SelectObject does
// with GetStockObject and GetTextMetricsW with DcDpi.
struct Gdi {
    std::recursive_mutex lock;
    std::map<HDC, std::unique_ptr<Dc>> dcs;
    std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    // Grows with each record drawn for a window, through whichever DC, until ClearWindowDrawing;
    // unlike screen, a new paint does not trim it.
    std::map<HWND, std::vector<win32::DrawRecord>> windowDrawing;
    std::map<HWND, std::vector<win32::DrawRecord>> screen;  // what each window shows: its last paint and after
    uintptr_t next = 0x10000;
};

Gdi& G() {
    static Gdi* gdi = new Gdi;  // never destroyed: DCs may be released from static destructors
    return *gdi;
}

// DCs and objects draw from the same counter, so no DC shares a value with a font, brush or pen,
// and GetObjectType can look in both maps. The counter moves before use, so the first handle is
// 0x10010; values are not reused after deletion.
template <class H>
H NewHandle() {
    return reinterpret_cast<H>(G().next += 0x10);
}

// The pointer is owned by the map: use it only under the lock and not after the DC is erased. Null
// and stale handles give nullptr, which callers turn into their own failure value.
Dc* FindDc(HDC hdc) {
    auto it = G().dcs.find(hdc);
    return it == G().dcs.end() ? nullptr : it->second.get();
}

GdiObject* FindObject(HGDIOBJ h) {
    auto it = G().objects.find(h);
    return it == G().objects.end() ? nullptr : it->second.get();
}

const LOGFONTW& SystemFont() {
    static const LOGFONTW font = [] {
        LOGFONTW f{};
        f.lfHeight = -12;
        f.lfWeight = FW_NORMAL;
        const char16_t face[] = u"System";
        // std::end of the array lies past its terminating zero, so the terminator is copied as
        // well.
        std::copy(std::begin(face), std::end(face), f.lfFaceName);
        return f;
    }();
    return font;
}

// The reference points into the font object itself, so it holds only while the lock is held and
// the font exists. A DC whose selected font has been deleted falls back to the system font,
// because the handle is no longer found.
const LOGFONTW& CurrentFont(const Dc& dc) {
    if (GdiObject* f = FindObject(dc.state.font)) return f->font;
    return SystemFont();
}

// A negative and a positive height count the same, and 0 becomes 16. This keeps the divisions by
// line height and by advance in the layout code away from zero.
int FontHeight(const LOGFONTW& f) { return f.lfHeight == 0 ? 16 : std::abs(static_cast<int>(f.lfHeight)); }
// Every character is equally wide: half the height rounded up, plus 1 from semibold on. Height 12
// gives 13 / 2 = 6, or 7 when bold. All measuring and drawing must go through this value, or
// measured and recorded widths drift apart.
int Advance(const LOGFONTW& f) { return (FontHeight(f) + 1) / 2 + (f.lfWeight >= FW_SEMIBOLD ? 1 : 0); }

// The limits come from the update rectangle for a paint DC, else from the client area of a live
// window, else from the 16-bit coordinate range. A clip set on the DC is returned alone, since
// IntersectClipRect has already cut it to these limits.
RECT ClipBox(const Dc& dc) {
    RECT whole{0, 0, 0, 0};
    if (dc.hasBase) {
        whole = dc.base;
    } else if (dc.hwnd && IsWindow(dc.hwnd)) {
        GetClientRect(dc.hwnd, &whole);
    } else {
        whole = RECT{-32768, -32768, 32767, 32767};
    }
    if (!dc.state.clipped) return whole;
    return dc.state.clip;
}

// Everything drawn passes through here. The record is stamped with the clip in force now, as later
// clip changes must not affect it; its rect is not cut, so readers combine the two. Drawing for a
// window is also copied to the two window logs, which outlive the DC.
void Record(Dc& dc, win32::DrawRecord record) {
    record.clip = ClipBox(dc);
    if (dc.hwnd) {
        G().windowDrawing[dc.hwnd].push_back(record);
        G().screen[dc.hwnd].push_back(record);
    }
    dc.records.push_back(std::move(record));
}

// A line, fill or frame in the colour of the selected pen or brush: nothing for a hollow one, the default colour
// while none is selected.
void RecordShape(Dc& dc, HGDIOBJ tool, win32::DrawRecord::Kind kind, const RECT& rect, COLORREF fallback) {
    // A tool deleted while still selected is not found either, so the shape is then drawn in the
    // fallback colour.
    GdiObject* obj = FindObject(tool);
    if (obj && obj->hollow) return;
    win32::DrawRecord r;
    r.kind = kind;
    r.rect = rect;
    r.color = obj ? obj->color : fallback;
    Record(dc, std::move(r));
}

HDC NewDc(HWND hwnd, bool memory, bool paint) {
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hwnd;
    dc->memory = memory;
    dc->paint = paint;
    HDC h = NewHandle<HDC>();
    G().dcs[h] = std::move(dc);
    return h;
}

// Takes ownership; the object lives in the map until DeleteObject erases it.
HGDIOBJ NewObject(std::unique_ptr<GdiObject> obj) {
    HGDIOBJ h = NewHandle<HGDIOBJ>();
    G().objects[h] = std::move(obj);
    return h;
}

// Text layout ------------------------------------------------------------------------------------------------

struct Line {
    std::u16string text;
    int width = 0;
};

// Removes prefix marks: "&x" shows x, "&&" shows one '&'.
std::u16string StripPrefixes(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // Pushing the next character unseen is what makes "&&" yield one '&'. A mark at the
            // very end has nothing to show and is dropped: "ab&" gives "ab".
            if (i + 1 < text.size()) out.push_back(text[++i]);
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

int Width(const std::u16string& s, int advance) { return static_cast<int>(s.size()) * advance; }

// Cuts the text so that it and "..." fit into width.
std::u16string Ellipsize(const std::u16string& text, int width, int advance) {
    const std::u16string dots = u"...";
    if (Width(text, advance) <= width) return text;
    // With width 40 and advance 6 the dots take 18, leaving 22, so 3 characters stay and the
    // result is 36 wide. When even the dots do not fit, they are still returned alone and are
    // wider than width.
    int room = width - Width(dots, advance);
    size_t keep = room > 0 ? static_cast<size_t>(room / advance) : 0;
    keep = std::min(keep, text.size());
    return text.substr(0, keep) + dots;
}

// Ends the text in "..." within width, cutting as much as needed.
std::u16string ForceEllipsis(const std::u16string& text, int width, int advance) {
    const std::u16string dots = u"...";
    int room = width - Width(dots, advance);
    size_t keep = room > 0 ? static_cast<size_t>(room / advance) : 0;
    // The text may be shorter than the room, unlike in Ellipsize, so keep is limited here: "ab" in
    // width 100 simply becomes "ab...".
    return text.substr(0, std::min(keep, text.size())) + dots;
}

// Turns text into measured lines: hard breaks first, then word wrapping if asked for. Prefix marks
// must already be gone, since each character left counts towards the width.
std::vector<Line> BreakLines(const std::u16string& text, UINT format, int width, int advance) {
    std::vector<Line> lines;
    auto push = [&](std::u16string s) {
        Line line{std::move(s), 0};
        line.width = Width(line.text, advance);
        lines.push_back(std::move(line));
    };
    // Line breaks are removed rather than replaced by a space, so "a\r\nb" becomes "ab". The
    // result is always exactly one line, possibly empty.
    if (format & DT_SINGLELINE) {
        std::u16string s;
        for (char16_t c : text) {
            if (c != u'\r' && c != u'\n') s.push_back(c);
        }
        push(s);
        return lines;
    }
    // Split at hard breaks first.
    std::vector<std::u16string> paragraphs(1);
    // "\r\n" counts as one break, a lone '\r' or '\n' as one each. The list starts with one
    // paragraph, so empty text gives one empty line and "a\n" gives two.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(text[i]);
        }
    }
    for (const std::u16string& para : paragraphs) {
        if (!(format & DT_WORDBREAK)) {
            push(para);
            continue;
        }
        // An edit control breaks a word wider than the line where it stops fitting; otherwise it stands alone.
        const bool breakWords = (format & DT_EDITCONTROL) != 0;
        // At least 1, even when the width is zero, negative or smaller than a character; the loop
        // that breaks long words removes this many characters per round and would not end with 0.
        const size_t perLine = static_cast<size_t>(std::max(1, width / std::max(1, advance)));
        std::u16string current;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            size_t start = i;
            while (i < para.size() && para[i] != u' ') ++i;
            // Spaces after a word are skipped and a single one is put back when words are joined,
            // so wrapped text loses runs of spaces as well as leading and trailing ones.
            std::u16string word = para.substr(start, i - start);
            while (i < para.size() && para[i] == u' ') ++i;
            std::u16string trial = current.empty() ? word : current + u" " + word;
            // Width 30 and advance 6 hold 5 characters: "ab cde f" first tries "ab cde" at 36,
            // pushes "ab", and then "cde f" at 30 still fits. A first word that is too wide is not
            // pushed here, since that would leave an empty line before it.
            if (!current.empty() && Width(trial, advance) > width) {
                push(current);
                current = word;
            } else {
                current = trial;
            }
            // At 5 characters per line "abcdefgh" pushes "abcde" and keeps "fgh", to which the
            // next word may still be joined. The size test ends the loop when not even one
            // character fits the width.
            while (breakWords && Width(current, advance) > width && current.size() > perLine) {
                push(current.substr(0, perLine));
                current.erase(0, perLine);
            }
            any = true;
        }
        // A blank paragraph never enters the loop above but must still give an empty line, or
        // blank lines would vanish from the height.
        if (any || para.empty()) push(current);
    }
    return lines;
}

// Shared by measuring and drawing, so both see the same lines. The steps build on each other:
// strip prefixes, break, shorten, drop lines that do not fit, then either write the size into rect
// for DT_CALCRECT or record one Text per line. The caller must hold the lock, since font refers
// into the object map.
int LayoutText(Dc& dc, std::u16string text, LPRECT rect, UINT format) {
    const LOGFONTW& font = CurrentFont(dc);
    const int h = FontHeight(font);
    const int advance = Advance(font);
    if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);
    const int width = rect->right - rect->left;
    std::vector<Line> lines = BreakLines(text, format, width, advance);

    // The three ellipsis flags act alike: the end of the line is cut, also for paths and words.
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    if (ellipsis) {
        for (Line& line : lines) {
            if (line.width > width) {
                line.text = Ellipsize(line.text, width, advance);
                line.width = Width(line.text, advance);
            }
        }
    }
    // An edit control shows only whole lines; what it leaves out is marked on the last line shown.
    if ((format & DT_EDITCONTROL) && !(format & DT_SINGLELINE) && !(format & DT_CALCRECT)) {
        int height = rect->bottom - rect->top;
        // At least one line is kept however low the rectangle is. Height 40 with line height 12
        // keeps 3 lines; the fourth would be shown only in part.
        size_t fit = static_cast<size_t>(std::max(1, height / h));
        if (lines.size() > fit) {
            lines.resize(fit);
            if (ellipsis) {
                Line& last = lines.back();
                std::u16string cut = last.text;
                // The line may already end in dots from the width pass; they are taken off first
                // so that it does not end in six.
                if (cut.size() >= 3 && cut.compare(cut.size() - 3, 3, u"...") == 0) cut.resize(cut.size() - 3);
                last.text = ForceEllipsis(cut, width, advance);
                last.width = Width(last.text, advance);
            }
        }
    }

    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // Computed after surplus lines were dropped, so the returned height covers only lines that are
    // drawn.
    const int total = static_cast<int>(lines.size()) * h;

    // An empty text measures an empty rectangle and draws nothing; its height is still one line's.
    if (text.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return h;
    }

    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical alignment applies to single-line text only. In a rectangle 30 high with line
        // height 12, DT_VCENTER starts 9 below the top and DT_BOTTOM 18 below it.
        if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - h) / 2;
        else if (format & DT_BOTTOM) top = rect->bottom - h;
    }
    for (const Line& line : lines) {
        int left = rect->left;
        // A line wider than the rectangle gets a negative offset and sticks out equally on both
        // sides.
        if (format & DT_CENTER) left = rect->left + (width - line.width) / 2;
        else if (format & DT_RIGHT) left = rect->right - line.width;
        win32::DrawRecord r;
        r.kind = win32::DrawRecord::Text;
        r.rect = RECT{left, top, left + line.width, top + h};
        r.text = line.text;
        r.font = font;
        r.color = dc.state.textColor;
        r.color2 = dc.state.bkColor;
        r.bkMode = dc.state.bkMode;
        r.flags = format;
        // The rectangle the caller asked for, next to r.rect, which is the box the line really
        // takes up.
        r.layout = *rect;
        Record(dc, std::move(r));
        top += h;
    }
    // For these alignments the result is the distance from the rectangle's top to the bottom of
    // the text, not the text height: centred in a height of 30 with line height 12, it is 9 + 12 =
    // 21.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top;
    return total;
}

// One attribute of a DC's state, set (returning the previous value) or read; fallback for an unknown DC.
template <typename T>
T SwapState(HDC hdc, T DcState::*field, T value, T fallback) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    return dc ? std::exchange(dc->state.*field, value) : fallback;
}

template <typename T>
T ReadState(HDC hdc, T DcState::*field, T fallback) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    return dc ? dc->state.*field : fallback;
}

// The screen keeps what a paint leaves visible: a paint of the whole client area replaces it, a partial one
// replaces only what lies wholly inside the repainted rectangle.
void StartScreenPaint_L(HWND hwnd, const RECT& paint, const RECT& client) {
    // Runs under the lock held by BeginPaint, and before anything of the new paint is recorded, so
    // only older drawing is removed.
    std::vector<win32::DrawRecord>& shown = G().screen[hwnd];
    if (paint.left <= client.left && paint.top <= client.top && paint.right >= client.right &&
        paint.bottom >= client.bottom) {
        shown.clear();
        return;
    }
    std::erase_if(shown, [&](const win32::DrawRecord& r) {
        RECT seen{};
        // What counts is the visible part, rect cut by clip. With a repaint of (0,0,50,50), a
        // record at (10,10,60,20) clipped at x = 40 is removed; clipped at x = 100 it reaches
        // outside and stays. A record with no visible part is dropped.
        if (!IntersectRect(&seen, &r.rect, &r.clip)) return true;
        return seen.left >= paint.left && seen.top >= paint.top && seen.right <= paint.right &&
               seen.bottom <= paint.bottom;
    });
}

}  // namespace

extern "C" {

// Multiplies in 64 bits, so the product of two ints cannot overflow, and rounds halves away from
// zero. 9 * 96 / 72 is (864 + 36) / 72 = 12, and 5 * 1 / 2 is (5 + 1) / 2 = 3. A result of -1 is
// ambiguous: it stands for a zero denominator or overflow, but is also an ordinary quotient.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    // The sign is worked out apart from the division so that rounding acts on absolute values and
    // is symmetric: -5 / 2 gives -3, just as 5 / 2 gives 3.
    bool negative = (product < 0) != (denominator < 0);
    long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    long long result = negative ? -q : q;
    if (result > 0x7FFFFFFFLL || result < -0x7FFFFFFFLL - 1) return -1;
    return static_cast<int>(result);
}

HDC GetDC(HWND hwnd) {
    std::lock_guard lock(G().lock);
    // A null window is allowed and gives a DC tied to no window, whose drawing is kept only in its
    // own record list.
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    return NewDc(hwnd, false, false);
}

// Drawn and clipped exactly like a client DC.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc) {
    std::lock_guard lock(G().lock);
    auto it = G().dcs.find(hdc);
    // Memory and paint DCs are refused and stay alive; DeleteDC and EndPaint are the calls that
    // end them.
    if (it == G().dcs.end() || it->second->memory || it->second->paint) return 0;
    G().dcs.erase(it);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    std::lock_guard lock(G().lock);
    return NewDc(nullptr, true, false);
}

// The DC's own records and saved states go with it. Objects selected into it live on, as do the
// copies in the window logs.
BOOL DeleteDC(HDC hdc) {
    std::lock_guard lock(G().lock);
    return G().dcs.erase(hdc) ? TRUE : FALSE;
}

// Returns the new depth, counted from 1, which RestoreDC accepts as a level.
int SaveDC(HDC hdc) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest save, a positive one is the level SaveDC
    // returned. After three saves -1 gives index 2 and 1 gives index 0; 0 gives index -1 and
    // fails.
    int index = savedDc < 0 ? count + savedDc : savedDc - 1;
    if (index < 0 || index >= count) return FALSE;
    dc->state = dc->saved[static_cast<size_t>(index)];
    // The restored level and all saved after it are dropped, so going back to level 1 leaves
    // nothing to restore.
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    // An unknown DC is not an error here: DcDpi then answers for the primary monitor.
    int dpi = win32::DcDpi(hdc);
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        case HORZRES:
            return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES:
            return GetSystemMetrics(SM_CYSCREEN);
        default:
            return 0;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return nullptr;
    std::lock_guard lock(G().lock);
    auto obj = std::make_unique<GdiObject>();
    obj->kind = ObjKind::Font;
    obj->font = *font;
    return static_cast<HFONT>(NewObject(std::move(obj)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    std::lock_guard lock(G().lock);
    auto obj = std::make_unique<GdiObject>();
    obj->kind = ObjKind::Brush;
    obj->color = color;
    return static_cast<HBRUSH>(NewObject(std::move(obj)));
}

HPEN CreatePen(int, int width, COLORREF color) {
    std::lock_guard lock(G().lock);
    auto obj = std::make_unique<GdiObject>();
    obj->kind = ObjKind::Pen;
    obj->color = color;
    obj->width = width;
    return static_cast<HPEN>(NewObject(std::move(obj)));
}

// Each index is created on first request and then always returns the same handle, so callers may
// compare handles. An unknown index returns before anything is registered or cached.
HGDIOBJ GetStockObject(int index) {
    std::lock_guard lock(G().lock);
    static std::map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end()) return it->second;
    auto obj = std::make_unique<GdiObject>();
    obj->stock = true;
    switch (index) {
        case WHITE_BRUSH: obj->kind = ObjKind::Brush; obj->color = RGB(255, 255, 255); break;
        case BLACK_BRUSH: obj->kind = ObjKind::Brush; obj->color = RGB(0, 0, 0); break;
        case NULL_BRUSH: obj->kind = ObjKind::Brush; obj->hollow = true; break;
        case WHITE_PEN: obj->kind = ObjKind::Pen; obj->color = RGB(255, 255, 255); break;
        case BLACK_PEN: obj->kind = ObjKind::Pen; obj->color = RGB(0, 0, 0); break;
        case NULL_PEN: obj->kind = ObjKind::Pen; obj->hollow = true; break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: obj->kind = ObjKind::Font; obj->font = SystemFont(); break;
        default: return nullptr;
    }
    HGDIOBJ h = NewObject(std::move(obj));
    stock[index] = h;
    return h;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(G().lock);
    GdiObject* obj = FindObject(object);
    if (!obj) return FALSE;
    // Reports success but keeps the object, because GetStockObject would otherwise go on handing
    // out a cached handle that no longer resolves.
    if (obj->stock) return TRUE;
    G().objects.erase(object);
    return TRUE;
}

// Puts the object into the slot of its kind and returns what was there, for the caller to select
// back later. If the slot was empty the stock default is returned, so null always means failure:
// an unknown DC or object.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    GdiObject* obj = FindObject(object);
    if (!dc || !obj) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (obj->kind) {
        case ObjKind::Font:
            previous = dc->state.font ? dc->state.font : GetStockObject(SYSTEM_FONT);
            dc->state.font = static_cast<HFONT>(object);
            break;
        case ObjKind::Brush:
            previous = dc->state.brush ? dc->state.brush : GetStockObject(WHITE_BRUSH);
            dc->state.brush = static_cast<HBRUSH>(object);
            break;
        case ObjKind::Pen:
            previous = dc->state.pen ? dc->state.pen : GetStockObject(BLACK_PEN);
            dc->state.pen = static_cast<HPEN>(object);
            break;
    }
    return previous;
}

// Names the same defaults as SelectObject for empty slots, but leaves the slots themselves null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_FONT: return dc->state.font ? dc->state.font : GetStockObject(SYSTEM_FONT);
        case OBJ_BRUSH: return dc->state.brush ? dc->state.brush : GetStockObject(WHITE_BRUSH);
        case OBJ_PEN: return dc->state.pen ? dc->state.pen : GetStockObject(BLACK_PEN);
        default: return nullptr;
    }
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
    std::lock_guard lock(G().lock);
    GdiObject* obj = FindObject(object);
    if (!obj || obj->kind != ObjKind::Font) return 0;
    // A null buffer asks for the size needed. A buffer that is too small gets 0 and is left
    // untouched, never partly filled.
    if (!out) return static_cast<int>(sizeof(LOGFONTW));
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &obj->font, sizeof(LOGFONTW));
    return static_cast<int>(sizeof(LOGFONTW));
}

DWORD GetObjectType(HGDIOBJ object) {
    std::lock_guard lock(G().lock);
    if (Dc* dc = FindDc(static_cast<HDC>(object))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
    GdiObject* obj = FindObject(object);
    if (!obj) return 0;
    switch (obj->kind) {
        case ObjKind::Font: return OBJ_FONT;
        case ObjKind::Brush: return OBJ_BRUSH;
        case ObjKind::Pen: return OBJ_PEN;
    }
    return 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) { return SwapState(hdc, &DcState::textColor, color, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return ReadState(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return SwapState(hdc, &DcState::bkColor, color, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return ReadState(hdc, &DcState::bkColor, CLR_INVALID); }

int SetBkMode(HDC hdc, int mode) {
    // 0 is neither of the two modes, so it can mark both a rejected mode and an unknown DC.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SwapState(hdc, &DcState::bkMode, mode, 0);
}

int GetBkMode(HDC hdc) { return ReadState(hdc, &DcState::bkMode, 0); }

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // The background is recorded before the text so that the text lies on top of it.
    if ((options & ETO_OPAQUE) && rect) {
        win32::DrawRecord r;
        r.kind = win32::DrawRecord::Fill;
        r.rect = *rect;
        r.color = dc->state.bkColor;
        Record(*dc, std::move(r));
    }
    if (text && count > 0) {
        const LOGFONTW& font = CurrentFont(*dc);
        win32::DrawRecord r;
        r.kind = win32::DrawRecord::Text;
        r.text.assign(text, count);
        // Five characters at (10, 20) in the 12-high system font take (10, 20, 40, 32). The
        // caller's spacing array has no influence on the width.
        r.rect = RECT{x, y, x + static_cast<int>(count) * Advance(font), y + FontHeight(font)};
        r.font = font;
        r.color = dc->state.textColor;
        r.color2 = dc->state.bkColor;
        r.bkMode = dc->state.bkMode;
        r.flags = options;
        if (rect) r.layout = *rect;
        Record(*dc, std::move(r));
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // A negative count becomes 0, not "up to the terminator" as in DrawTextW; the call then
    // succeeds without recording text.
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, count < 0 ? 0u : static_cast<UINT>(count), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    // A count of 0 draws and measures nothing: the rectangle stays as it was.
    if (!rect || count == 0) return 0;
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return 0;
    std::u16string s;
    // A negative count reads up to the terminating zero. Null text acts as an empty string, so
    // LayoutText still returns one line's height and DT_CALCRECT empties the rectangle.
    if (text) s = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
    return LayoutText(*dc, std::move(s), rect, format);
}

// Only count matters; the text itself is not read, so '&' and line breaks are measured as ordinary
// characters, unlike in DrawTextW.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR, int count, LPSIZE size) {
    if (!size || count < 0) return FALSE;
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const LOGFONTW& font = CurrentFont(*dc);
    size->cx = count * Advance(font);
    size->cy = FontHeight(font);
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    if (!tm) return FALSE;
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const LOGFONTW& font = CurrentFont(*dc);
    const int h = FontHeight(font);
    *tm = TEXTMETRICW{};
    tm->tmHeight = h;
    tm->tmDescent = h / 5;
    // Taken as the remainder so that ascent and descent always add up to the height: for 12 they
    // are 10 and 2.
    tm->tmAscent = h - h / 5;
    tm->tmAveCharWidth = Advance(font);
    tm->tmMaxCharWidth = Advance(font);
    tm->tmWeight = font.lfWeight;
    tm->tmItalic = font.lfItalic;
    tm->tmUnderlined = font.lfUnderline;
    tm->tmCharSet = font.lfCharSet;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = u'?';
    tm->tmBreakChar = u' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = win32::DcDpi(hdc);
    return TRUE;
}

// Needs an explicit brush and has no default: a null or deleted handle, or one of another kind,
// fails. A hollow brush succeeds but leaves no record.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    GdiObject* obj = FindObject(brush);
    if (!dc || !rect || !obj || obj->kind != ObjKind::Brush) return 0;
    if (obj->hollow) return 1;
    win32::DrawRecord r;
    r.kind = win32::DrawRecord::Fill;
    r.rect = *rect;
    r.color = obj->color;
    Record(*dc, std::move(r));
    return 1;
}

// Uses only the brush passed in; the pen selected in the DC plays no part.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    GdiObject* obj = FindObject(brush);
    if (!dc || !rect || !obj || obj->kind != ObjKind::Brush) return 0;
    win32::DrawRecord r;
    r.kind = win32::DrawRecord::Frame;
    r.rect = *rect;
    r.color = obj->color;
    Record(*dc, std::move(r));
    return 1;
}

BOOL GradientFill(HDC hdc, PTRIVERTEX v, ULONG vertexCount, LPVOID mesh, ULONG meshCount, ULONG mode) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    // Only the two rectangle modes pass, which is what makes it valid to read the mesh as
    // GRADIENT_RECT below.
    if (!dc || !v || !mesh || mode > GRADIENT_FILL_RECT_V) return FALSE;
    // Vertex channels are 16 bits wide and the high byte is the colour: 0xFF00 becomes 0xFF.
    auto colour = [](const TRIVERTEX& t) { return RGB(t.Red >> 8, t.Green >> 8, t.Blue >> 8); };
    const GRADIENT_RECT* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        // Indexes are checked as the loop goes, so a bad one fails the call while the rectangles
        // before it remain recorded.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
        const TRIVERTEX& a = v[rects[i].UpperLeft];
        const TRIVERTEX& b = v[rects[i].LowerRight];
        win32::DrawRecord r;
        r.kind = win32::DrawRecord::Gradient;
        // The two vertices may be any pair of opposite corners, so the edges are sorted to keep
        // left <= right and top <= bottom.
        r.rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        r.color = colour(a);
        r.color2 = colour(b);
        r.flags = mode;
        Record(*dc, std::move(r));
    }
    return TRUE;
}

// The position is part of DcState, so SaveDC and RestoreDC cover it too.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->state.pos;
    dc->state.pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // The rect holds two points rather than a sorted box: the start in left and top, the end in
    // right and bottom.
    RecordShape(*dc, dc->state.pen, win32::DrawRecord::Line, RECT{dc->state.pos.x, dc->state.pos.y, x, y},
                RGB(0, 0, 0));
    // Moves even when a hollow pen drew nothing, so that a chain of lines continues from the right
    // point.
    dc->state.pos = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const RECT rect{left, top, right, bottom};
    // Fill comes before frame so that the border lies on top. Each is left out on its own when its
    // tool is hollow; with NULL_BRUSH only the frame is recorded.
    RecordShape(*dc, dc->state.brush, win32::DrawRecord::Fill, rect, RGB(255, 255, 255));
    RecordShape(*dc, dc->state.pen, win32::DrawRecord::Frame, rect, RGB(0, 0, 0));
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return ERROR;
    // Starting from the present clip means repeated calls can only narrow it, and it stays inside
    // a paint DC's update rectangle. To widen it again, restore a saved state or select a null
    // region.
    RECT current = ClipBox(*dc);
    RECT r{std::max<LONG>(current.left, left), std::max<LONG>(current.top, top),
           std::min<LONG>(current.right, right), std::min<LONG>(current.bottom, bottom)};
    // Without overlap the edges cross: 0..100 cut with 120..150 gives left 120 and right 100.
    // Pulling right up to 120 leaves a proper empty clip, which later calls cannot reopen.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    dc->state.clip = r;
    dc->state.clipped = true;
    return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return ERROR;
    // ClipBox then falls back to the update rectangle, client area or full range.
    if (!region) dc->state.clipped = false;
    return SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc || !rect) return ERROR;
    *rect = ClipBox(*dc);
    return (rect->right > rect->left && rect->bottom > rect->top) ? SIMPLEREGION : NULLREGION;
}

// Takes over the window's pending update area, creates a DC limited to it, trims the screen log
// and lastly asks for the background to be erased. The DC lives until EndPaint is called with the
// same PAINTSTRUCT.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    if (!paint || !IsWindow(hwnd)) return nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT update{};
    bool erase = false;
    // Painting with nothing invalid paints the whole client area.
    if (!w32core::TakeUpdate(hwnd, &update, &erase) || IsRectEmpty(&update)) update = client;
    {
        // The lock covers only this block, so this function no longer holds it when WM_ERASEBKGND
        // is sent and the window procedure runs.
        std::lock_guard lock(G().lock);
        *paint = PAINTSTRUCT{};
        paint->hdc = NewDc(hwnd, false, true);
        Dc* dc = FindDc(paint->hdc);
        dc->hasBase = true;
        dc->base = update;
        paint->rcPaint = update;
        // Must come before WM_ERASEBKGND is sent, or a full repaint would wipe the freshly drawn
        // background from the screen log.
        StartScreenPaint_L(hwnd, update, client);
    }
    // fErase tells the painter that WM_ERASEBKGND left the background as it was.
    if (erase) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
    return paint->hdc;
}

// Finds the DC through the structure alone. What was painted remains in the window logs; a second
// call with the same structure returns FALSE.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    std::lock_guard lock(G().lock);
    return G().dcs.erase(paint->hdc) ? TRUE : FALSE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative amounts shrink the rectangle and may make its edges cross; IsRectEmpty treats such a
// rectangle as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// A missing rectangle counts as empty, and so does one with crossed edges.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so out may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty rectangle adds nothing, wherever it lies; taking its coordinates into the minimum
    // and maximum would stretch the result towards it.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

// Right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10, so a point
// on the border of two adjoining ones belongs to just one.
BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

// Compares coordinates only, so two empty rectangles at different places are not equal. A null
// argument gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"

namespace win32 {

// Returns a reference into the DC, and the lock is released on return. It must not be used after
// the DC is deleted, and further drawing to the DC changes the list under the reader; copy it to
// keep it.
const std::vector<DrawRecord>& Drawing(HDC hdc) {
    static const std::vector<DrawRecord> none;
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    return dc ? dc->records : none;
}

// Returns a copy, which later drawing does not change. It holds the window's records from all its
// DCs in the order drawn.
std::vector<DrawRecord> WindowDrawing(HWND hwnd) {
    std::lock_guard lock(G().lock);
    auto it = G().windowDrawing.find(hwnd);
    return it == G().windowDrawing.end() ? std::vector<DrawRecord>{} : it->second;
}

// Leaves the screen log alone, so ScreenDrawing still reports what the window shows.
void ClearWindowDrawing(HWND hwnd) {
    std::lock_guard lock(G().lock);
    G().windowDrawing.erase(hwnd);
}

std::vector<DrawRecord> ScreenDrawing(HWND hwnd) {
    std::lock_guard lock(G().lock);
    auto it = G().screen.find(hwnd);
    return it == G().screen.end() ? std::vector<DrawRecord>{} : it->second;
}

void RecordPicture(HDC hdc, const RECT& rect, int id, const std::u16string& name, int state, HMODULE module) {
    std::lock_guard lock(G().lock);
    Dc* dc = FindDc(hdc);
    if (!dc) return;
    DrawRecord r;
    r.kind = DrawRecord::Picture;
    r.rect = rect;
    r.text = name;
    r.id = id;
    r.module = module;
    // The state travels in flags, the field that carries the format for drawn text and the mode
    // for gradients.
    r.flags = static_cast<UINT>(state);
    Record(*dc, std::move(r));
}

// Tries the DC's window, then the primary monitor, then 96, so an unknown or window-less DC still
// gets a usable value.
int DcDpi(HDC hdc) {
    HWND hwnd = nullptr;
    {
        // This block holds the lock just long enough to read the window handle; the window and
        // monitor queries below need nothing from the DC.
        std::lock_guard lock(G().lock);
        Dc* dc = FindDc(hdc);
        if (dc) hwnd = dc->hwnd;
    }
    if (hwnd && IsWindow(hwnd)) {
        UINT dpi = GetDpiForWindow(hwnd);
        if (dpi) return static_cast<int>(dpi);
    }
    for (const Monitor& m : VirtualScreen()) {
        if (m.primary) return m.dpi;
    }
    return 96;
}

// Counts fonts, brushes and pens created but not yet deleted, so comparing the number before and
// after some work shows what it left behind. Stock objects are left out because they stay once
// requested.
int LiveGdiObjects() {
    std::lock_guard lock(G().lock);
    int n = 0;
    for (const auto& [h, obj] : G().objects) {
        if (!obj->stock) ++n;
    }
    return n;
}

}  // namespace win32
