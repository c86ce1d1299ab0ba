// COM identifiers, compiler COM errors, BSTRs, critical sections, thread identity and the last-error slot.
#include <comdef.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

extern "C" {
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

_com_error::_com_error(HRESULT hr) noexcept : hr_(hr) {}
_com_error::~_com_error() = default;
HRESULT _com_error::Error() const noexcept { return hr_; }
const WCHAR* _com_error::ErrorMessage() const noexcept {
    switch (hr_) {
        case E_OUTOFMEMORY: return u"Not enough memory resources are available to complete this operation.";
        case E_INVALIDARG: return u"The parameter is incorrect.";
        case E_NOINTERFACE: return u"No such interface supported";
        case E_NOTIMPL: return u"Not implemented";
        case E_POINTER: return u"Invalid pointer";
        case E_FAIL: return u"Unspecified error";
        default: return u"Unknown error";
    }
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

// BSTR: [DWORD byte length][units...][NUL unit].
namespace {
// A BSTR points just past this prefix, so every function that needs the length or the malloc
// address steps back by this amount.
constexpr size_t kPrefix = sizeof(DWORD);

// Builds the block described above and returns the address of the units, not of the block. Three
// units give bytes = 6: a 12-byte block with 6 in the prefix, the text at offset 4 and the
// terminator at offset 10. Null data gives a zero-filled body.
BSTR AllocBytes(const void* data, size_t bytes) {
    // Keeps the length within the DWORD prefix and stops the size sum from wrapping where size_t
    // is 32 bits.
    if (bytes > 0xFFFFFFF0u) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(WCHAR)));
    if (!block) return nullptr;
    DWORD len = static_cast<DWORD>(bytes);
    std::memcpy(block, &len, kPrefix);
    if (data) std::memcpy(block + kPrefix, data, bytes);
    else std::memset(block + kPrefix, 0, bytes);
    // The terminator is written as two single bytes because an odd byte count leaves it unaligned
    // for a WCHAR store.
    block[kPrefix + bytes] = 0;
    block[kPrefix + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(block + kPrefix);
}

size_t UnitLength(const OLECHAR* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}
}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    // An empty text still yields an allocated BSTR of length 0; only a null text or a failed
    // allocation yields null.
    return AllocBytes(text, UnitLength(text) * sizeof(OLECHAR));
}

// Copies exactly length units, embedded NULs included, so text must be readable for that many.
// With null text the result is a zeroed string of that length.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Doubling the limit gives 0xFFFFFFE0 bytes, which still passes the check in AllocBytes.
    if (length > 0x7FFFFFF0u) return nullptr;
    return AllocBytes(text, static_cast<size_t>(length) * sizeof(OLECHAR));
}

// Bytes are stored as they are, without widening. Five bytes give a SysStringByteLen of 5 and a
// SysStringLen of 2.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return AllocBytes(bytes, length); }

INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
    if (!bstr) return FALSE;
    BSTR fresh = SysAllocStringLen(text, length);  // before freeing: text may point into *bstr
    // On failure *bstr still holds the old string, and the caller still owns it.
    if (!fresh) return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
    if (!bstr) return FALSE;
    BSTR fresh = SysAllocString(text);
    // A null result is a failure only when there was text to copy; null text frees the old string
    // and stores null in its place.
    if (!fresh && text) return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr) {
    if (bstr) std::free(reinterpret_cast<unsigned char*>(bstr) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    DWORD len;
    std::memcpy(&len, reinterpret_cast<unsigned char*>(bstr) - kPrefix, kPrefix);
    return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

// Orders by code unit value, then by length, so "ab" sorts before "abc". A null BSTR has length 0,
// so it equals an empty one and is never dereferenced. The locale argument is ignored.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID, ULONG flags) {
    UINT ln = SysStringLen(left), rn = SysStringLen(right);
    UINT n = ln < rn ? ln : rn;
    for (UINT i = 0; i < n; ++i) {
        WCHAR a = left[i], b = right[i];
        if (flags & 0x1) {
            a = W32ToLower(a);
            b = W32ToLower(b);
        }
        if (a != b) return a < b ? VARCMP_LT : VARCMP_GT;
    }
    if (ln == rn) return VARCMP_EQ;
    return ln < rn ? VARCMP_LT : VARCMP_GT;
}

// Critical sections.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    // The mutex is owned by the section until DeleteCriticalSection, so each of the other calls
    // needs this one to have run first.
    section->Impl = new std::recursive_mutex;
    section->RecursionCount = 0;
    section->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitializeCriticalSection(section);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->Impl)->lock();
    // The count and the owner are written only while the mutex is held, which is what protects
    // them. Entering twice on one thread leaves a count of 2 and needs two leaves.
    ++section->RecursionCount;
    section->OwningThread = GetCurrentThreadId();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    if (!static_cast<std::recursive_mutex*>(section->Impl)->try_lock()) return FALSE;
    ++section->RecursionCount;
    section->OwningThread = GetCurrentThreadId();
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    // This must come before unlock: afterwards another thread may already have entered, and its
    // owner id would be overwritten with 0.
    if (--section->RecursionCount == 0) section->OwningThread = 0;
    static_cast<std::recursive_mutex*>(section->Impl)->unlock();
}

// No thread may hold or wait for the section here, since destroying a locked mutex is undefined
// behaviour.
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    delete static_cast<std::recursive_mutex*>(section->Impl);
    section->Impl = nullptr;
}

DWORD GetCurrentThreadId() {
    // The kernel is asked once per thread; later calls on that thread return the cached id.
    static thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // extern "C"

namespace {
// One slot per thread, so a failure on one thread can't overwrite the error another is about to
// read.
thread_local DWORD t_lastError = 0;
}

extern "C" {
void SetLastError(DWORD error) { t_lastError = error; }
DWORD GetLastError() { return t_lastError; }
}
