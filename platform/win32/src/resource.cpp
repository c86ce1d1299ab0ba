// Module resources: each module's embedded table, registered when the module loads; string tables; cursors.
#include <windows.h>

#include <win32/testing.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core_internal.h"

namespace {

// FindResourceW hands out the address of an Entry as the HRSRC, so an Entry must not move or
// change once it is registered.
struct Entry {
    std::u16string type;  // upper-cased, ids as "#123"
    std::u16string name;
    // Points at the bytes passed at registration; they are not copied, so they must outlive this
    // entry.
    const unsigned char* data;
    size_t size;
};

struct ModuleResources {
    std::vector<std::unique_ptr<Entry>> entries;
    // Set by the first LoadStringW on the module, even when it has no string table, so the search
    // is not repeated.
    bool stringsRead = false;
    // LoadStringW with size 0 gives out pointers into these strings, so they stay unchanged after
    // ReadStrings has run.
    std::map<UINT, std::u16string> strings;
};

// The lock also covers the contents of each ModuleResources, since LoadStringW fills the strings
// lazily.
struct Resources {
    std::mutex lock;
    std::map<HMODULE, std::unique_ptr<ModuleResources>> modules;
};

Resources& R() {
    // Created on first use and never deleted, so modules can still register or unregister while
    // static objects are built or destroyed.
    static Resources* r = new Resources;
    return *r;
}

// "#0123" and MAKEINTRESOURCE(123) both become "#123"; names compare without regard to case.
std::u16string Key(std::u16string_view text) {
    // A lone "#" or a mixed text such as "#12a" is not an id and falls through to the upper-cased
    // name.
    if (!text.empty() && text[0] == u'#' && text.size() > 1) {
        unsigned long id = 0;
        bool digits = true;
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9') {
                digits = false;
                break;
            }
            id = id * 10 + (text[i] - u'0');
        }
        if (digits) return u"#" + w32core::Utf8ToUtf16(std::to_string(id));
    }
    return w32core::UpperAscii(text);
}

std::u16string Key(LPCWSTR id) {
    // A null pointer also counts as an integer id and would become "#0", which is why
    // FindResourceW rejects null first.
    if (IS_INTRESOURCE(id)) return u"#" + w32core::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(id)));
    return Key(std::u16string_view(id));
}

// A null module means the executable. Call with R().lock held; the result may be freed once the
// lock is released.
ModuleResources* Find(HMODULE module) {
    auto it = R().modules.find(module ? module : w32core::ExecutableModule());
    return it == R().modules.end() ? nullptr : it->second.get();
}

// Compares exactly, so both arguments must already be in the form Key produces. With duplicates
// the first registered entry wins.
const Entry* FindEntry(ModuleResources* m, const std::u16string& type, const std::u16string& name) {
    if (!m) return nullptr;
    for (const auto& e : m->entries) {
        if (e->type == type && e->name == name) return e.get();
    }
    return nullptr;
}

// Parses lines of the form id, tab, text. The line "101", tab, "Open\nfile" stores under 101 the
// text "Open", a real line break and "file".
void ReadStrings(ModuleResources* m) {
    m->stringsRead = true;
    const Entry* table = FindEntry(m, u"STRINGTABLE", u"#1");
    if (!table) return;
    std::string text(reinterpret_cast<const char*>(table->data), table->size);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a line break.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        char* stop = nullptr;
        unsigned long id = std::strtoul(line.c_str(), &stop, 10);
        // The number must end exactly at the tab, so "12x" is skipped. Ids above 65535 are dropped
        // because LoadStringW looks up 16 bits.
        if (stop != line.c_str() + tab || id > 0xFFFF) continue;
        std::string value;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            // An unknown escape such as "\q", or a backslash at the end of the line, is kept
            // literally.
            if (line[i] == '\\' && i + 1 < line.size()) {
                char c = line[i + 1];
                if (c == 'n') { value.push_back('\n'); ++i; continue; }
                if (c == 't') { value.push_back('\t'); ++i; continue; }
                if (c == 'r') { value.push_back('\r'); ++i; continue; }
                if (c == '\\') { value.push_back('\\'); ++i; continue; }
            }
            value.push_back(line[i]);
        }
        // When an id is repeated, the later line replaces the earlier one.
        m->strings[static_cast<UINT>(id)] = w32core::Utf8ToUtf16(value);
    }
}

struct StandardCursor {
    int id;
    int handle;
};
// The address of an array element serves as the cursor handle: LoadCursorW returns it and
// CurrentCursorId turns it back into the id.
StandardCursor g_cursors[] = {{32512, 0}, {32513, 0}, {32514, 0}, {32515, 0}, {32646, 0}, {32648, 0}, {32649, 0}};

std::mutex g_cursorLock;
HCURSOR g_cursor = nullptr;

}  // namespace

extern "C" {

// Builds the list before taking the lock, then swaps it in. Registering a module again frees its
// old entries, and with them the HRSRC values given out earlier.
void W32RegisterModuleResources(HMODULE module, const W32EmbeddedResource* entries, size_t count) {
    auto m = std::make_unique<ModuleResources>();
    // Stops at count or at the first entry without a type, whichever comes first. A null table
    // still registers the module, with no entries.
    for (size_t i = 0; i < count && entries && entries[i].type; ++i) {
        auto e = std::make_unique<Entry>();
        e->type = Key(w32core::Utf8ToUtf16(entries[i].type));
        e->name = Key(w32core::Utf8ToUtf16(entries[i].name ? entries[i].name : ""));
        e->data = entries[i].data;
        e->size = entries[i].size;
        m->entries.push_back(std::move(e));
    }
    std::lock_guard g(R().lock);
    R().modules[module] = std::move(m);
}

void W32UnregisterModuleResources(HMODULE module) {
    std::lock_guard g(R().lock);
    // Frees the entries and strings, so HRSRC values and string pointers obtained from this module
    // become invalid.
    R().modules.erase(module);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!name || !type) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard g(R().lock);
    ModuleResources* m = Find(module);
    if (!m) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::u16string t = Key(type), n = Key(name);
    // Tells a missing type from a missing name, so that the caller gets the matching error code.
    bool typeKnown = false;
    for (const auto& e : m->entries) {
        if (e->type != t) continue;
        typeKnown = true;
        if (e->name == n) return reinterpret_cast<HRSRC>(const_cast<Entry*>(e.get()));
    }
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// The language is ignored, and type and name arrive in the opposite order to FindResourceW.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) { return FindResourceW(module, name, type); }

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return nullptr;
    // The handle is the data address itself, which is why LockResource can return it unchanged.
    return const_cast<unsigned char*>(reinterpret_cast<Entry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? static_cast<DWORD>(reinterpret_cast<Entry*>(resource)->size) : 0;
}

// Resource bytes belong to the module, so there is nothing to release; FALSE is the success value
// of this call.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int size) {
    if (!out) return 0;
    std::lock_guard g(R().lock);
    ModuleResources* m = Find(module);
    const std::u16string* text = nullptr;
    if (m) {
        if (!m->stringsRead) ReadStrings(m);
        // The low 16 bits select the string, so id 0x10065 finds string 0x65.
        auto it = m->strings.find(id & 0xFFFF);
        if (it != m->strings.end()) text = &it->second;
    }
    if (!text || text->empty()) {
        // A string that exists but is empty also returns 0, but leaves the last error alone.
        if (!text) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (size > 0) out[0] = 0;
        return 0;
    }
    // With size 0, out is really the address of a pointer. It receives the stored text without a
    // copy, valid until the module is unregistered or replaced.
    if (size == 0) {
        *reinterpret_cast<LPCWSTR*>(out) = text->c_str();
        return static_cast<int>(text->size());
    }
    return static_cast<int>(w32core::CopyTruncated(*text, out, static_cast<size_t>(size)));
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
    // Serves the predefined cursors only: the module must be null and the name an integer id from
    // g_cursors.
    if (module || !IS_INTRESOURCE(name)) return nullptr;
    int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    for (StandardCursor& c : g_cursors) {
        if (c.id == id) return reinterpret_cast<HCURSOR>(&c);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard g(g_cursorLock);
    HCURSOR previous = g_cursor;
    g_cursor = cursor;
    return previous;
}

HCURSOR GetCursor() {
    std::lock_guard g(g_cursorLock);
    return g_cursor;
}

}  // extern "C"

namespace win32 {
int CurrentCursorId() {
    std::lock_guard g(g_cursorLock);
    for (StandardCursor& c : g_cursors) {
        // Handles are compared by address, so no cursor, or a handle that LoadCursorW did not
        // return, yields 0.
        if (reinterpret_cast<HCURSOR>(&c) == g_cursor) return c.id;
    }
    return 0;
}
}  // namespace win32
