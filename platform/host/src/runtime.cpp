/*
 * Implements the runtime object that a plug-in talks to. provide() and withhold() decide what
 * QueryInterface() hands out, and heldReferences() later compares the reference counts with those
 * noted by provide(). Log() keeps each line in memory and also writes it to a file if one is open;
 * the log methods share m_logMutex. The remaining calls answer from member values or record their
 * arguments there.
 */
#include "host/Runtime.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "utf.h"

namespace host {

std::string LogLine::textUtf8() const { return win32::Utf16ToUtf8(text); }

namespace {

// The host's own icon, "MainIcon": an icon group (an icon directory of a big and a small image) among the
// resources of the host library itself.
constexpr int kMainIconId = 1;
const unsigned char kMainIconGroup[] = {0, 0, 1, 0, 2, 0};

HMODULE HostResources() {
    // The lambda runs on the first call only, so the resources are registered once and the handle
    // is reused.
    static HMODULE module = [] {
        HMODULE m = nullptr;
        // The address of a table in this library makes the system return the library's own module,
        // not the program's. The flag for an unchanged count means that there is no reference to
        // free later.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&kMainIconGroup), &m);
        static const W32EmbeddedResource entries[] = {{"#14", "#1", kMainIconGroup, sizeof kMainIconGroup}};
        if (m)
            W32RegisterModuleResources(m, entries, 1);
        return m;
    }();
    return module;
}

// A record of the log file is one line, as the client's logger writes it: control characters are written as
// escapes and the text ends at the logger's 1024-character line buffer (with its terminating zero).
constexpr size_t kLineLimit = 1023;

void Escape(std::string& out, unsigned c) {
    static const char kHex[] = "0123456789ABCDEF";
    if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else {
        out += c <= 0xFF ? "\\x" : "\\u";
        if (c > 0xFF) {
            out += kHex[(c >> 12) & 0xF];
            out += kHex[(c >> 8) & 0xF];
        }
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
    }
}

// Besides the C0 and C1 controls and DEL, this covers the Unicode line and paragraph separators,
// which could also break a record in two.
bool IsControl(unsigned c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Plain characters gather in kept and are converted to UTF-8 together; an escape first flushes
// them, so the order is preserved.
std::string OneLine(const std::u16string& text) {
    std::u16string kept;
    std::string escaped;
    size_t length = 0;  // in UTF-16 units, escapes counted as written
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::string piece;
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (IsControl(c))
            Escape(piece, c);
        // A surrogate pair counts as two units and is taken whole, so the limit can't split it. At
        // length 1022 a plain letter still fits (1023), but a pair or a \n escape would make 1024
        // and ends the text.
        const size_t units = !piece.empty() ? piece.size() : pair ? 2 : 1;
        if (length + units > kLineLimit)
            break;
        length += units;
        if (!piece.empty()) {
            escaped += win32::Utf16ToUtf8(kept) + piece;
            kept.clear();
        } else {
            kept.append(text, i, units);
            // Skips the low half of a pair; for a single unit this adds nothing.
            i += units - 1;
        }
    }
    return escaped + win32::Utf16ToUtf8(kept);
}

// Bytes from 0x80 up pass unchanged because they may belong to UTF-8 sequences. This overload has
// no length limit.
std::string OneLine(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            Escape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

// The host's icon is registered here, so GetIconResource() can find "MainIcon" before anyone adds
// icons; a later setIconResource() with that name replaces it.
Runtime::Runtime() { setIconResource(u"MainIcon", HostResources(), kMainIconId); }

Runtime::~Runtime() {
    closeLogFile();
    // Gives back the reference that provide() took on each object.
    for (Provided& p : m_provided)
        if (p.object)
            p.object->Release();
}

HRESULT Runtime::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Noted before the lookup, so refused interfaces are on record too.
    m_queries.push_back(riid);
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IPluginRuntime*>(this);
        AddRef();
        return S_OK;
    }
    Provided* p = find(riid);
    // An interface that is unknown, withheld or listed without an object gets the same answer.
    if (!p || p->withheld || !p->object)
        return E_NOINTERFACE;
    // The object's own QueryInterface decides the result and adds the caller's reference.
    return p->object->QueryInterface(riid, ppv);
}

ULONG Runtime::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }

// The host owns the runtime; a count reaching zero is an over-release, and heldReferences() shows it.
ULONG Runtime::Release() { return static_cast<ULONG>(InterlockedDecrement(&m_lRef)); }

// Lower numbers pass first: with a maximum of 3, level 3 is enabled and level 4 is not. Each
// question is recorded.
bool Runtime::IsLevelEnabled(int level) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_levelQueries.push_back(level);
    return level <= m_maxLevel;
}

// Null strings are accepted for the source file and the function and become empty. The strings and
// the time stamp are prepared before the lock is taken.
void Runtime::Log(int level, const char* sourceFile, LPCWSTR moduleFileName, int line, const char* function,
                  LPCWSTR text) {
    LogLine l;
    l.level = level;
    l.sourceFile = sourceFile ? sourceFile : "";
    l.moduleFileName = utf::fromWide(moduleFileName);
    l.line = line;
    l.function = function ? function : "";
    l.text = utf::fromWide(text);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);

    std::lock_guard<std::mutex> lock(m_logMutex);
    // A line above the maximum level is still stored and written; this flag only marks whether the
    // level was enabled.
    l.enabled = level <= m_maxLevel;
    if (m_logFile) {
        std::fprintf(m_logFile, "%s [%d] %s (%s:%d) %s\n", stamp, level, OneLine(l.function).c_str(),
                     OneLine(l.sourceFile).c_str(), line, OneLine(l.text).c_str());
        // Flushing each record hands it to the system, so it survives a crash of the process right
        // afterwards.
        std::fflush(m_logFile);
    }
    // The move comes last because the file record above still reads the strings of l.
    m_lines.push_back(std::move(l));
}

void Runtime::setLogLevel(int maxLevel) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_maxLevel = maxLevel;
}

namespace {

// The folder is the user's alone: made 0700 when missing; one that is not a directory of this user's gets no file.
bool PrivateFolder(const std::filesystem::path& dir) {
    // An existing name is accepted here and judged below. mkdir makes only the last folder, so the
    // parents must exist already.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat doesn't follow links, so a link to a directory fails the directory test.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Mode 0755 leaves 055 under the mask and is tightened to 0700; a folder that is already 0700
    // needs no chmod.
    return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

// Closes the current file and opens another; an empty path just stops file logging. If opening
// fails, m_logFile stays null and Log() goes on storing lines in memory.
void Runtime::setLogFile(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(m_logMutex);
    closeLogFile();
    m_logPath = path;
    if (path.empty())
        return;
    std::error_code ec;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (dir.has_parent_path())
        std::filesystem::create_directories(dir.parent_path(), ec);
    // Never through a link someone left at the name; a file left by an earlier process with the same id starts
    // over. Another host that goes removes the folder once it holds no log, so a folder gone before the file was
    // made is made again.
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 5; ++attempt) {
        // PrivateFolder can refuse without a failing system call, so errno is cleared to keep an
        // old ENOENT from causing another attempt.
        errno = 0;
        if (PrivateFolder(dir))
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a missing folder or file is worth another attempt; other errors end the search.
        if (fd < 0 && errno != ENOENT)
            return;
    }
    if (fd < 0)
        return;
    // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
    // here.
    m_logFile = ::fdopen(fd, "w");
    if (!m_logFile)
        ::close(fd);
}

// Takes no lock itself: setLogFile() calls it with m_logMutex held, and a std::mutex can't be
// locked twice by one thread.
void Runtime::closeLogFile() {
    if (m_logFile)
        std::fclose(m_logFile);
    m_logFile = nullptr;
}

// Empties only the records in memory; the log file and the maximum level stay.
void Runtime::clearLog() {
    std::lock_guard<std::mutex> lock(m_logMutex);
    m_lines.clear();
    m_levelQueries.clear();
}

// Returns a copy made under the lock, so the caller can walk through it while other threads log.
std::vector<LogLine> Runtime::logLines() const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_lines;
}

// Looks for an exact, case-sensitive part of the text, in lines whose level was disabled as well.
bool Runtime::hasLogLine(std::u16string_view text) const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    for (const LogLine& l : m_lines)
        if (l.text.find(text) != std::u16string::npos)
            return true;
    return false;
}

std::vector<int> Runtime::levelQueries() const {
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_levelQueries;
}

HRESULT Runtime::RegisterDataFolder(LPCWSTR path, LPCWSTR name) {
    m_dataFolders.push_back({utf::fromWide(path), utf::fromWide(name)});
    return S_OK;
}

std::u16string Runtime::GetLanguageName() { return m_language; }

LONG Runtime::GetPluginId() {
    LONG id = m_nextPluginId++;
    m_pluginIds.push_back(id);
    return id;
}

std::u16string Runtime::GetProductName() { return m_productName; }

// Names are unique: setting a known name replaces its module and id in place.
void Runtime::setIconResource(std::u16string name, HMODULE module, int resourceId) {
    for (Icon& i : m_icons)
        if (i.name == name) {
            i.module = module;
            i.resourceId = resourceId;
            return;
        }
    m_icons.push_back({std::move(name), module, resourceId});
}

// Both outputs are optional. An unknown name sets them to null and 0 and returns E_FAIL.
HRESULT Runtime::GetIconResource(LPCWSTR name, HMODULE* module, int* resourceId) {
    std::u16string n = utf::fromWide(name);
    for (const Icon& i : m_icons)
        if (i.name == n) {
            if (module)
                *module = i.module;
            if (resourceId)
                *resourceId = i.resourceId;
            return S_OK;
        }
    if (module)
        *module = nullptr;
    if (resourceId)
        *resourceId = 0;
    return E_FAIL;
}

HRESULT Runtime::AddUsageCount(LPCWSTR category, LPCWSTR feature, int count) {
    m_usageCounts.push_back({utf::fromWide(category), utf::fromWide(feature), count});
    return S_OK;
}

// The pointer leads into the vector, so it holds only until the next entry is added.
Runtime::Provided* Runtime::find(REFIID iid) {
    for (Provided& p : m_provided)
        if (IsEqualIID(p.iid, iid))
            return &p;
    return nullptr;
}

// Registers an object for an interface or replaces the one there; a null object empties the entry.
// A withheld flag set earlier stays in force.
void Runtime::provide(REFIID iid, IUnknown* object, std::string name) {
    // The new reference is taken before the old one is released, so providing the same object
    // again can't destroy it in between.
    if (object)
        object->AddRef();
    Provided* p = find(iid);
    if (!p) {
        m_provided.push_back({iid, nullptr, {}, false});
        p = &m_provided.back();
    }
    if (p->object)
        p->object->Release();
    p->object = object;
    p->name = std::move(name);
    p->baseline = 0;
    // Release returns the remaining count, so this pair reads it without changing it. If the
    // caller holds one reference and this entry another, the baseline is 2; a later count of 3 is
    // reported as 1. The caller should keep its own reference until then, or the difference shifts
    // by -1.
    if (object) {
        object->AddRef();
        p->baseline = static_cast<LONG>(object->Release());
    }
}

// This may be called before provide(): the entry is then made without an object, and the flag
// waits for it.
void Runtime::withhold(REFIID iid, bool withheld) {
    Provided* p = find(iid);
    if (!p) {
        m_provided.push_back({iid, nullptr, {}, false});
        p = &m_provided.back();
    }
    p->withheld = withheld;
}

std::vector<std::string> Runtime::heldReferences() const {
    std::vector<std::string> held;
    // One reference is the host's own, so only the difference from 1 is reported; a negative
    // number means too many releases.
    if (m_lRef != 1)
        held.push_back("runtime: " + std::to_string(m_lRef - 1));
    for (const Provided& p : m_provided) {
        if (!p.object)
            continue;
        p.object->AddRef();
        LONG count = static_cast<LONG>(p.object->Release());
        if (count != p.baseline)
            held.push_back(p.name + ": " + std::to_string(count - p.baseline));
    }
    return held;
}

}  // namespace host
