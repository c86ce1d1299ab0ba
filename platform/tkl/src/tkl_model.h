// The parsed layout resource and localized strings of the loaded modules.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tkl/TklApp.h"
#include "win32/utf.h"

namespace QZ::detail {

struct Element {
    std::string kind;        // "window", "container", "static", "picture", "button", "check", "radio", "edit",
                             // "password", "memo", "combo", "tkl.animate", "tkl.tree", "hyperlink", "updown", "scroll",
                             // "placeholder" (hosts the search control)
    int id = 0;              // element id
    int ctrlId = 0;          // control id (the element id unless the layout says otherwise)
    RECT rect{};             // at 96 dpi, relative to the parent element
    std::u16string text;     // the layout's own text; localized text by element id wins
    std::u16string hint;
    std::u16string link;     // hyperlink target
    int pic = 0;
    int bkPic = 0;
    std::u16string fontFace = u"Segoe UI";
    int fontPoints = 9;
    int fontWeight = 400;
    bool fontItalic = false;
    UINT format = 0;         // DT_* flags, written "#A811"
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF linkColor = 0;
    bool hasBkColor = false;
    bool visible = true;
    bool enabled = true;
    DWORD style = 0;
    int maxLen = 0;          // an edit's text limit for typing (0: none)
    int buddy = 0;           // a combo button's edit: the control id that shows the picked entry
    std::vector<Element> children;
};

struct Layout : Element {
    std::u16string caption;
    int framePic = 0;
};

struct Picture {
    int id = 0;
    std::u16string file;        // resource name of a plain picture
    std::vector<int> states;    // frames of a complex picture, by state
    int width = 0;
    int height = 0;
};

struct LocalText {
    std::u16string text;
    std::u16string hint;
    bool hasText = false;
};

struct ModuleData {
    std::map<int, Layout> layouts;
    std::map<int, Picture> pictures;
    std::map<UINT, LocalText> strings;  // the loaded language's texts by id
    std::u16string language;
};

// Finds a layout or an element of any loaded layout of the module; null when none.
const Element* FindElement(HINSTANCE module, int id);
const Layout* FindLayout(HINSTANCE module, int id);
const LocalText* FindLocalText(HINSTANCE module, int id);
const Picture* FindPicture(int id, HINSTANCE* owner = nullptr);
// Bytes of a resource of the module; empty when missing. The name may be a MAKEINTRESOURCEW id.
std::string ReadResource(HINSTANCE module, LPCWSTR name, LPCWSTR type);

// "%26" and the like decoded; a '%' without two hex digits stays.
std::u16string UrlUnescape(const std::u16string& text);
// "#xxxxxx" read as one hex number is the COLORREF: the last pair is red ("#D99F04" = RGB(4, 159, 217)).
COLORREF ParseColor(const std::string& text);

}  // namespace QZ::detail
