// Drawing: device contexts that record what is drawn, fonts with fixed metrics, monitors and work areas.
//
// Font metrics (the same on every machine and every DC, so measuring, ellipsis and layout agree):
//   h       = |lfHeight| pixels, 16 when lfHeight is 0 (the character height; no internal leading)
//   advance = (h + 1) / 2 per UTF-16 unit, + 1 when lfWeight >= FW_SEMIBOLD (600); italic changes nothing
//   ascent  = h - h / 5, descent = h / 5, line height (tmHeight) = h
// A DC with no font selected uses the system font: lfHeight -12, weight 400 (advance 6, line height 12).
// GetTextExtentPoint32W gives {count * advance, h}; DrawTextW lays lines out with these numbers.
//
// DrawTextW follows Windows: '&' marks a prefix unless DT_NOPREFIX ("&&" is one '&'); DT_SINGLELINE ignores line
// breaks; DT_WORDBREAK breaks at blanks (a word wider than the line stands alone, and is cut with "..." under
// DT_END_ELLIPSIS; with DT_EDITCONTROL it is broken inside, where it stops fitting); DT_EDITCONTROL drops a partly
// visible last line, and with DT_END_ELLIPSIS the last line shown then ends in "..." when text was left out;
// DT_CALCRECT only measures (right = left + widest line, bottom = top + lines * h). The result is the text height,
// or with DT_VCENTER/DT_BOTTOM the offset from the top to its bottom. An empty text draws nothing and measures an
// empty rectangle (right = left, bottom = top), answering one line's height; a count of 0 answers 0 and leaves the
// rectangle as it was.
//
// Every drawing call is kept as a win32::DrawRecord on its DC; DCs of a window (GetDC, GetWindowDC, BeginPaint) also
// append their records to the window's drawing, which tests read with win32::WindowDrawing, and to what the window
// shows on the stand-in screen (win32::ScreenDrawing; win32/screen.h renders it).
//
// BeginPaint takes and validates the update rectangle (the whole client area when none is pending), clips the paint
// DC to it and, when the region was invalidated with erasing (InvalidateRect with TRUE, showing, sizing), sends
// WM_ERASEBKGND with the paint DC before it returns; fErase is set when that answered 0.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

#define LF_FACESIZE 32

typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;

typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;

typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

// Fonts.
#define FW_DONTCARE 0
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define CLEARTYPE_QUALITY 5

// Background modes and text output.
#define TRANSPARENT 1
#define OPAQUE 2
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawTextW formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000

// Gradients.
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Stock objects.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Object kinds (GetObjectType / GetCurrentObject).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define PS_SOLID 0
#define CLR_INVALID 0xFFFFFFFF

// Region results of the clipping calls.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2

// Monitors.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

// System parameters and metrics.
#define SPI_GETWORKAREA 0x0030
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

extern "C" {
W32_API int MulDiv(int number, int numerator, int denominator);

W32_API HDC GetDC(HWND hwnd);
W32_API HDC GetWindowDC(HWND hwnd);
W32_API int ReleaseDC(HWND hwnd, HDC hdc);
W32_API HDC CreateCompatibleDC(HDC hdc);
W32_API BOOL DeleteDC(HDC hdc);
W32_API int SaveDC(HDC hdc);
W32_API BOOL RestoreDC(HDC hdc, int savedDc);
W32_API int GetDeviceCaps(HDC hdc, int index);

W32_API HFONT CreateFontIndirectW(const LOGFONTW* font);
W32_API HBRUSH CreateSolidBrush(COLORREF color);
W32_API HPEN CreatePen(int style, int width, COLORREF color);
W32_API HGDIOBJ GetStockObject(int index);
W32_API BOOL DeleteObject(HGDIOBJ object);
W32_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
W32_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
W32_API int GetObjectW(HGDIOBJ object, int size, LPVOID out);
W32_API DWORD GetObjectType(HGDIOBJ object);

W32_API COLORREF SetTextColor(HDC hdc, COLORREF color);
W32_API COLORREF GetTextColor(HDC hdc);
W32_API COLORREF SetBkColor(HDC hdc, COLORREF color);
W32_API COLORREF GetBkColor(HDC hdc);
W32_API int SetBkMode(HDC hdc, int mode);
W32_API int GetBkMode(HDC hdc);

W32_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                         const INT* dx);
W32_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
W32_API int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
W32_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
W32_API BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);

W32_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
W32_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
W32_API BOOL GradientFill(HDC hdc, PTRIVERTEX vertices, ULONG vertexCount, LPVOID mesh, ULONG meshCount, ULONG mode);
W32_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
W32_API BOOL LineTo(HDC hdc, int x, int y);
W32_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

W32_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
W32_API int SelectClipRgn(HDC hdc, HRGN region);
W32_API int GetClipBox(HDC hdc, LPRECT rect);

W32_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
W32_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

W32_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
W32_API HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
W32_API HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
W32_API BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
W32_API BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID out, UINT winIni);
W32_API int GetSystemMetrics(int index);

// Rectangle helpers.
W32_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
W32_API BOOL SetRectEmpty(LPRECT rect);
W32_API BOOL CopyRect(LPRECT to, const RECT* from);
W32_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
W32_API BOOL InflateRect(LPRECT rect, int dx, int dy);
W32_API BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
W32_API BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
W32_API BOOL PtInRect(const RECT* rect, POINT pt);
W32_API BOOL IsRectEmpty(const RECT* rect);
W32_API BOOL EqualRect(const RECT* a, const RECT* b);
}

#define GetMonitorInfo GetMonitorInfoW
#define SystemParametersInfo SystemParametersInfoW
#define CreateFontIndirect CreateFontIndirectW
#define DrawText DrawTextW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextMetrics GetTextMetricsW
#define ExtTextOut ExtTextOutW
#define TextOut TextOutW
#define GetObject GetObjectW

namespace win32 {

// One drawing call as a DC kept it.
struct DrawRecord {
    enum Kind { Text, Fill, Gradient, Picture, Line, Frame };
    Kind kind = Text;
    RECT rect{};             // Text: the line's box; Fill/Gradient/Picture/Frame: the target; Line: from-to
    std::u16string text;     // Text: as drawn (prefixes removed, ellipsis added); Picture: the picture's name
    LOGFONTW font{};         // Text: the selected font
    COLORREF color = 0;      // Text: text colour; Fill/Frame/Line: the colour; Gradient: the top (or left) colour
    COLORREF color2 = 0;     // Gradient: the bottom (or right) colour; Text: the background colour
    int bkMode = OPAQUE;     // Text: the background mode
    UINT flags = 0;          // Text: DT_* or ETO_* flags; Gradient: the mode; Picture: the state
    RECT layout{};           // Text: the rectangle given to DrawTextW
    RECT clip{};             // the clip box at the time (the whole DC when nothing is clipped)
    int id = 0;              // Picture: the picture id
    HMODULE module = nullptr;  // Picture: the module whose resources hold it
};

W32_API const std::vector<DrawRecord>& Drawing(HDC hdc);
// Everything drawn through DCs of the window since the last ClearWindowDrawing (kept after the DCs are gone).
W32_API std::vector<DrawRecord> WindowDrawing(HWND hwnd);
W32_API void ClearWindowDrawing(HWND hwnd);
// What the window shows on the stand-in screen, in its client coordinates: what its last paint drew and what was
// drawn on its DCs after it (a paint of part of the window keeps what lies outside that part). Children not included.
W32_API std::vector<DrawRecord> ScreenDrawing(HWND hwnd);
// Records a picture drawn by a library that paints its own pictures.
W32_API void RecordPicture(HDC hdc, const RECT& rect, int id, const std::u16string& name, int state,
                           HMODULE module = nullptr);
// The DPI that a DC measures and draws at (its window's, or the primary monitor's).
W32_API int DcDpi(HDC hdc);

struct Monitor {
    RECT rect;
    RECT work;
    int dpi = 96;
    bool primary = false;
};
// Replaces the virtual screen; the default is one primary 1920x1080 monitor, work area 1920x1040, 96 dpi.
W32_API void SetVirtualScreen(const std::vector<Monitor>& monitors);
W32_API std::vector<Monitor> VirtualScreen();
// The number of fonts, brushes and pens alive: lets tests see that the plug-in deletes what it makes.
W32_API int LiveGdiObjects();

}  // namespace win32
