// The owner-drawn pieces of a meeting row: text lines, links, the time line, action buttons over three-slice
// pictures, and the colour table every view of the Meetings tab draws with.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "tkl/TklApp.h"
#include "tkl/TklTree.h"

// The tab's colours by index (0 to 31); black for any other index.
COLORREF GetColor(int index);
// The size of the text on one line in the font, measured on the screen; empty for an empty text.
RECT GetTextRect(const std::u16string& text, HFONT font);
// The module's localized string of the id, looked up once while a CRowLayoutMemo lives.
std::u16string RowString(UINT id);
// "name (Host)": the host's display name, or the e-mail itself when no contact is known.
std::u16string MakeHostText(const std::u16string& hostEmail);
// While one lives on the thread, the row views work out once what a rebuild of the rows asks for on many rows and
// what cannot change while it runs (no message is handled meanwhile): each host's text, the locale's time and date
// pictures, the texts of each time, the size of each text in each font, and the rows' window's DPI.
class CRowLayoutMemo {
public:
    CRowLayoutMemo();
    ~CRowLayoutMemo();
    CRowLayoutMemo(const CRowLayoutMemo&) = delete;
    CRowLayoutMemo& operator=(const CRowLayoutMemo&) = delete;

    static CRowLayoutMemo* Current();

    std::unordered_map<std::u16string, std::u16string> m_hostTexts;  // by e-mail
    std::unordered_map<UINT, std::u16string> m_strings;              // the module's strings by id
    std::unordered_map<std::u16string, RECT> m_textSizes;            // by font and text
    std::u16string m_key;                                            // the key being looked up
    // A time's eight fields, four to a number.
    struct TimeKey {
        uint64_t date, time;
        bool operator==(const TimeKey& other) const { return date == other.date && time == other.time; }
    };
    struct TimeKeyHash {
        size_t operator()(const TimeKey& key) const { return std::hash<uint64_t>()(key.date * 31 + key.time); }
    };
    std::unordered_map<TimeKey, std::array<std::u16string, 3>, TimeKeyHash> m_timeTexts;  // date, time, am/pm
    bool m_bPictures = false;
    std::u16string m_timePicture, m_ampmPicture, m_datePicture;
    // The window's DPI, asked of it once (ask() gives it).
    template <class Ask>
    int WindowDpi(const QZ::CTklWin* window, Ask&& ask) {
        if (m_pDpiOwner != window) {
            m_nDpi = ask();
            m_pDpiOwner = window;
        }
        return m_nDpi;
    }

private:
    CRowLayoutMemo* m_pOuter;
    const QZ::CTklWin* m_pDpiOwner = nullptr;  // the window whose DPI was last asked
    int m_nDpi = 0;
};
// A "Segoe UI" font of the point size at the DPI, as every row view makes them. The caller deletes it.
HFONT CreateSubItemFont(int points, int dpi);
// The same font, shared by the row views: a day's rows ask for thousands of copies of the same two or three.
// Each one taken (takers at once) is given back with ReleaseViewFont; the font goes when the last is given back.
HFONT TakeSharedSubItemFont(int points, int dpi, int takers = 1);
// Gives back a shared font, or deletes a font of the view's own.
void ReleaseViewFont(HFONT font);

// Text over a picture in three slices (left and right keep their width, the middle stretches).
class CImageText {
public:
    CImageText() = default;
    virtual ~CImageText() = default;

    // Pictures are the layout's and not owned; all three or none.
    void SetPictures(QZ::ITklPic* left, QZ::ITklPic* middle, QZ::ITklPic* right);
    RECT CalcRect(RECT& out, const std::u16string& text, HFONT font);
    // False, drawing nothing, while the pictures are not set.
    bool Draw(HDC hdc, const std::u16string& text, RECT rc, int state, HFONT font, COLORREF color);

    QZ::ITklPic* m_pLeftPic = nullptr;
    QZ::ITklPic* m_pMiddlePic = nullptr;
    QZ::ITklPic* m_pRightPic = nullptr;
    RECT m_rcFixed{};
    bool m_bAutoSize = true;
    int m_nMinTextWidth = 0;          // at 96 dpi
    int m_nDpi = 96;                  // the pictures' slices and the minimum width are scaled to it
    HFONT m_hFontOverride = nullptr;  // not owned
    COLORREF m_clrOverride = 0;       // 0: none
};

// One line of text with a font and colour for each draw state. Owns every font it is given (a shared one is given
// back).
class CTextViewSubItem : public QZ::CViewSubItem {
public:
    CTextViewSubItem(QZ::CTklWin* owner, int ctrlId);
    ~CTextViewSubItem() override;

    void OnDrawText(HDC hdc, RECT rc, int state) override;
    std::u16string GetText() override;
    RECT CalcTextRect() override;
    // bold: measure in the selected font (the row is selected).
    virtual RECT CalcTextRect(RECT& out, bool bold);

    void SetNormalFont(HFONT font, COLORREF color);
    void SetSelectedFont(HFONT font, COLORREF color);
    void SetBranchFont(HFONT font, COLORREF color);
    void SetHotFont(HFONT font, COLORREF color);
    // The library's own font (CViewSubItem::SetFont), owned from here on.
    void SetBaseFont(HFONT font);

    HFONT m_hNormalFont = nullptr;
    HFONT m_hSelectedFont = nullptr;
    HFONT m_hBranchFont = nullptr;
    HFONT m_hHotFont = nullptr;
    HFONT m_hBaseFont = nullptr;
    COLORREF m_clrNormal = 0;
    COLORREF m_clrSelected = 0;
    COLORREF m_clrBranch = 0;
    COLORREF m_clrHot = 0;

protected:
    int Dpi() const;
    // The normal, selected and (given its colour) branch lines in the one shared font of the size at the view's DPI.
    void UseSharedFont(int points, COLORREF normal, COLORREF selected, std::optional<COLORREF> branch = {});

private:
    static void Replace(HFONT& slot, HFONT font);
};

// A text that shows the hand cursor while enabled.
class CLinkTextViewSubItem : public CTextViewSubItem {
public:
    CLinkTextViewSubItem(QZ::CTklWin* owner, int ctrlId);

    void OnMouseMove(POINT pt) override;
    void OnMouseLeave() override;

    bool m_bEnable = true;
    HCURSOR m_hHandCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;
};

class CMeetingSubjectView : public CTextViewSubItem {
public:
    explicit CMeetingSubjectView(QZ::CTklWin* owner, int ctrlId = 2001);
};

class CMeetingHostView : public CTextViewSubItem {
public:
    explicit CMeetingHostView(QZ::CTklWin* owner, int ctrlId = 2003);
};

class CMeetingLocationView : public CTextViewSubItem {
public:
    explicit CMeetingLocationView(QZ::CTklWin* owner, int ctrlId = 2004);
};

// "More Details", with its hint.
class CMeetingDetailView : public CLinkTextViewSubItem {
public:
    explicit CMeetingDetailView(QZ::CTklWin* owner, int ctrlId = 2005);
};

// "Join in Meravo": the host's texts for 2008, the attendee's for 2009.
class CTQRJoinInMeravoView : public CLinkTextViewSubItem {
public:
    explicit CTQRJoinInMeravoView(QZ::CTklWin* owner, int ctrlId = 2008);
};

// Start and end of a meeting: times with their AM/PM marks, or dates when the meeting runs past the day.
class CMeetingTimeView : public CTextViewSubItem {
public:
    explicit CMeetingTimeView(QZ::CTklWin* owner, int ctrlId = 2002);
    ~CMeetingTimeView() override;

    void SetTimes(const SYSTEMTIME& start, const SYSTEMTIME& end, int dayRelation);
    void OnDrawText(HDC hdc, RECT rc, int state) override;
    std::u16string GetText() override;
    using CTextViewSubItem::CalcTextRect;
    RECT CalcTextRect(RECT& out, bool bold) override;

    struct Texts {
        std::u16string date;
        std::u16string time;
        std::u16string ampm;
    };
    int m_nDayRelation = 0;
    Texts m_start;
    Texts m_end;
    HFONT m_hFontA = nullptr;
    HFONT m_hFontASelected = nullptr;
    HFONT m_hFontB = nullptr;
    HFONT m_hFontBSelected = nullptr;
    COLORREF m_clrA, m_clrASelected, m_clrB, m_clrBSelected;

private:
    // The day relation's four texts, first to last (all empty for an unknown relation).
    void Parts(std::u16string parts[4]) const;
};

// A Start or Join button: the text over green (or, for kind 2, grey) pictures.
class CMeetingActionView : public CLinkTextViewSubItem, public CImageText {
public:
    CMeetingActionView(QZ::CTklWin* owner, int ctrlId);
    ~CMeetingActionView() override;

    // kind: the meeting's status (1 current, 2 not); disabled: the meeting is in progress.
    void SetAction(const std::u16string& text, const std::u16string& hint, int kind, bool disabled);
    void OnDrawItem(HDC hdc, RECT row, int state) override;
    using CTextViewSubItem::CalcTextRect;
    RECT CalcTextRect(RECT& out, bool bold) override;

    int m_nKind = 0;
    COLORREF m_clrDisabledText;
};
