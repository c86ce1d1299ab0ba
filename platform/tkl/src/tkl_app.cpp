// Application object: reads the layout resource and the localized strings of a module with libxml2.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "tkl_internal.h"
#include "tkl_model.h"

namespace QZ::detail {

namespace {

struct AppState {
    bool initialized = false;
    bool systemFrame = false;
    std::map<HINSTANCE, ModuleData> modules;
};

AppState& State() {
    static AppState state;
    return state;
}

std::string Attr(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool HasAttr(xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

int IntAttr(xmlNode* node, const char* name, int fallback = 0) {
    std::string text = Attr(node, name);
    if (text.empty()) return fallback;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

bool Named(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

std::vector<int> IntList(const std::string& text) {
    std::vector<int> out;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 0);
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back(static_cast<int>(v));
        p = end;
    }
    return out;
}

DWORD ParseStyle(const std::string& text) {
    DWORD style = 0;
    if (text.find("child") != std::string::npos) style |= WS_CHILD;
    if (text.find("popup") != std::string::npos) style |= WS_POPUP;
    if (text.find("visible") != std::string::npos) style |= WS_VISIBLE;
    if (text.find("clipchildren") != std::string::npos) style |= WS_CLIPCHILDREN;
    if (text.find("clipsiblings") != std::string::npos) style |= WS_CLIPSIBLINGS;
    if (text.find("sysmenu") != std::string::npos) style |= WS_SYSMENU;
    if (text.find("default") != std::string::npos) style |= BS_DEFPUSHBUTTON;  // the dialog's default button
    return style;
}

// An element without a font of its own has its parent's, so a layout's font is its controls' font.
void ReadElement(xmlNode* node, Element& e, const Element* parent = nullptr) {
    if (parent) {
        e.fontFace = parent->fontFace;
        e.fontPoints = parent->fontPoints;
    }
    e.kind = Attr(node, "kind");
    e.id = IntAttr(node, "id");
    e.ctrlId = IntAttr(node, "ctrlid", e.id);
    std::vector<int> r = IntList(Attr(node, "rect"));
    if (r.size() == 4) e.rect = RECT{r[0], r[1], r[2], r[3]};
    std::vector<int> size = IntList(Attr(node, "size"));
    if (size.size() == 2) e.rect = RECT{0, 0, size[0], size[1]};
    e.text = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "text")));
    e.hint = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "hint")));
    e.link = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "link")));
    e.pic = IntAttr(node, "pic");
    e.bkPic = IntAttr(node, "bkpic");
    std::string font = Attr(node, "font");
    if (!font.empty()) {
        size_t colon = font.find(':');
        e.fontFace = win32::Utf8ToUtf16(font.substr(0, colon));
        if (colon != std::string::npos) e.fontPoints = std::atoi(font.c_str() + colon + 1);
    }
    e.fontWeight = IntAttr(node, "weight", 400);
    e.fontItalic = Attr(node, "italic") == "1";
    std::string format = Attr(node, "format");
    if (!format.empty()) e.format = static_cast<UINT>(std::strtoul(format.c_str() + (format[0] == '#'), nullptr, 16));
    if (HasAttr(node, "color")) e.textColor = ParseColor(Attr(node, "color"));
    if (HasAttr(node, "linkcolor")) e.linkColor = ParseColor(Attr(node, "linkcolor"));
    if (HasAttr(node, "bkcolor")) {
        e.bkColor = ParseColor(Attr(node, "bkcolor"));
        e.hasBkColor = true;
    }
    e.visible = Attr(node, "visible") != "0";
    e.enabled = Attr(node, "enabled") != "0";
    e.style = ParseStyle(Attr(node, "style"));
    e.maxLen = IntAttr(node, "maxlen");
    e.buddy = IntAttr(node, "buddy");
    for (xmlNode* child = node->children; child; child = child->next) {
        if (!Named(child, "element")) continue;
        Element sub;
        ReadElement(child, sub, &e);
        e.children.push_back(std::move(sub));
    }
}

bool ParseLayouts(const std::string& bytes, ModuleData& data) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return false;
    xmlNode* root = xmlDocGetRootElement(doc);
    bool ok = root && Named(root, "tklres");
    for (xmlNode* node = ok ? root->children : nullptr; node; node = node->next) {
        if (Named(node, "layout")) {
            Layout layout;
            ReadElement(node, layout);
            layout.kind = "layout";
            layout.caption = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "caption")));
            layout.framePic = IntAttr(node, "framepic");
            data.layouts[layout.id] = std::move(layout);
        } else if (Named(node, "pic")) {
            Picture pic;
            pic.id = IntAttr(node, "id");
            pic.file = win32::Utf8ToUtf16(Attr(node, "file"));
            pic.states = IntList(Attr(node, "states"));
            pic.width = IntAttr(node, "w");
            pic.height = IntAttr(node, "h");
            data.pictures[pic.id] = std::move(pic);
        }
    }
    xmlFreeDoc(doc);
    return ok;
}

bool ParseStrings(const std::string& bytes, ModuleData& data) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return false;
    xmlNode* root = xmlDocGetRootElement(doc);
    bool ok = root && Named(root, "strings");
    for (xmlNode* node = ok ? root->children : nullptr; node; node = node->next) {
        if (!Named(node, "string")) continue;
        LocalText& t = data.strings[static_cast<UINT>(IntAttr(node, "id"))];
        if (HasAttr(node, "text")) {
            t.text = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "text")));
            t.hasText = true;
        }
        if (HasAttr(node, "hint")) t.hint = UrlUnescape(win32::Utf8ToUtf16(Attr(node, "hint")));
    }
    xmlFreeDoc(doc);
    return ok;
}

const Element* FindIn(const Element& e, int id) {
    for (const Element& child : e.children) {
        if (child.id == id) return &child;
        if (const Element* found = FindIn(child, id)) return found;
    }
    return nullptr;
}

}  // namespace

std::u16string UrlUnescape(const std::u16string& text) {
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    // Escapes stand for UTF-8 bytes; collect them with the plain runs between them (narrowed whole, so that
    // surrogate pairs stay together) and widen once.
    std::string bytes;
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            bytes += win32::Utf16ToUtf8(std::u16string_view(text).substr(run, i - run));
            bytes.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
            run = i + 1;
        }
    }
    bytes += win32::Utf16ToUtf8(std::u16string_view(text).substr(run));
    return win32::Utf8ToUtf16(bytes);
}

COLORREF ParseColor(const std::string& text) {
    const char* p = text.c_str();
    if (*p == '#') ++p;
    return static_cast<COLORREF>(std::strtoul(p, nullptr, 16));
}

std::string ReadResource(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    HRSRC res = FindResourceW(module, name, type);
    if (!res) return {};
    HGLOBAL mem = LoadResource(module, res);
    const void* data = mem ? LockResource(mem) : nullptr;
    DWORD size = SizeofResource(module, res);
    if (!data) return {};
    return std::string(static_cast<const char*>(data), size);
}

const Layout* FindLayout(HINSTANCE module, int id) {
    auto& modules = State().modules;
    auto it = modules.find(module);
    if (it == modules.end()) return nullptr;
    auto layout = it->second.layouts.find(id);
    return layout == it->second.layouts.end() ? nullptr : &layout->second;
}

const Element* FindElement(HINSTANCE module, int id) {
    auto& modules = State().modules;
    auto it = modules.find(module);
    if (it == modules.end()) return nullptr;
    for (const auto& [layoutId, layout] : it->second.layouts) {
        if (const Element* found = FindIn(layout, id)) return found;
    }
    auto layout = it->second.layouts.find(id);
    return layout == it->second.layouts.end() ? nullptr : &layout->second;
}

const LocalText* FindLocalText(HINSTANCE module, int id) {
    auto& modules = State().modules;
    auto it = modules.find(module);
    if (it == modules.end()) return nullptr;
    auto text = it->second.strings.find(static_cast<UINT>(id));
    return text == it->second.strings.end() ? nullptr : &text->second;
}

const Picture* FindPicture(int id, HINSTANCE* owner) {
    for (auto& [module, data] : State().modules) {
        auto it = data.pictures.find(id);
        if (it != data.pictures.end()) {
            if (owner) *owner = module;
            return &it->second;
        }
    }
    return nullptr;
}

}  // namespace QZ::detail

namespace QZ::detail {
void DropPictures();
}

namespace QZ {

using namespace detail;

HRESULT CTklApp::Init(HINSTANCE) {
    State().initialized = true;
    return S_OK;
}

void CTklApp::SetUseSystemFrame(BOOL use) { State().systemFrame = use != FALSE; }

void CTklApp::Term() {
    AppState& s = State();
    if (!s.initialized && s.modules.empty()) return;
    s.modules.clear();
    DropPictures();
    ReleaseClass();
    s.initialized = false;
}

bool CTklApp::IsInitialized() { return State().initialized; }
bool CTklApp::UsesSystemFrame() { return State().systemFrame; }

BOOL CTklApp::LoadXml(HINSTANCE module, LPCWSTR layoutName, LPCWSTR language, DWORD, void*) {
    ModuleData& data = State().modules[module];
    if (layoutName) {
        std::string bytes = ReadResource(module, layoutName, u"TKLXML");
        if (bytes.empty()) return FALSE;
        ModuleData parsed;
        if (!ParseLayouts(bytes, parsed)) return FALSE;
        data.layouts = std::move(parsed.layouts);
        data.pictures = std::move(parsed.pictures);
        return TRUE;
    }
    if (!language) return FALSE;
    std::u16string lang = language;
    for (char16_t& c : lang) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    std::string bytes = ReadResource(module, (u"TKLRES_" + lang).c_str(), u"TKLXML");
    if (bytes.empty()) return FALSE;
    ModuleData parsed;
    if (!ParseStrings(bytes, parsed)) return FALSE;
    data.strings = std::move(parsed.strings);
    data.language = lang;
    return TRUE;
}

void CTklApp::UnLoadXml(HINSTANCE module) {
    State().modules.erase(module);
    DropPictures();
}

std::u16string CTklApp::LoadStringW(HINSTANCE module, UINT id) {
    if (const LocalText* text = FindLocalText(module, static_cast<int>(id)); text && text->hasText) return text->text;
    std::vector<WCHAR> buffer(256);
    for (;;) {
        int n = ::LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return {};
        // A full buffer may mean a truncated text: ask again with more room.
        if (n < static_cast<int>(buffer.size()) - 1) return std::u16string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace QZ
