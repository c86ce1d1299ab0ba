// Text conversions between wide (UTF-16) and narrow text in the ANSI code page or UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace ATL {

namespace detail {
inline std::u16string ToWide(LPCSTR text, UINT codePage) {
    if (!text) return {};
    // Length -1 makes the call count the terminator: "abc" gives n = 4, the buffer gets 4 units
    // and the resize below leaves 3.
    int n = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    // Failure yields the same empty string as empty or null text.
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    ::MultiByteToWideChar(codePage, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}
inline std::string ToNarrow(LPCWSTR text, UINT codePage) {
    if (!text) return {};
    // The two trailing arguments, default character and used-default flag, must stay null for
    // CP_UTF8, which otherwise fails the call.
    int n = ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}
}  // namespace detail

// Narrow to wide; the object holds the converted text for the length of the expression or its own life.
class CA2W {
public:
    // m_null records a null source, so that the pointer operators return null for it while str()
    // gives an empty string.
    explicit CA2W(LPCSTR text, UINT codePage = CP_ACP) : m_text(detail::ToWide(text, codePage)), m_null(!text) {}
    // Points into m_text, so the pointer must not outlive this object.
    operator LPWSTR() { return m_null ? nullptr : m_text.data(); }
    operator LPCWSTR() const { return m_null ? nullptr : m_text.c_str(); }
    const std::u16string& str() const { return m_text; }

private:
    std::u16string m_text;
    bool m_null;
};

class CW2A {
public:
    explicit CW2A(LPCWSTR text, UINT codePage = CP_ACP) : m_text(detail::ToNarrow(text, codePage)), m_null(!text) {}
    operator LPSTR() { return m_null ? nullptr : m_text.data(); }
    operator LPCSTR() const { return m_null ? nullptr : m_text.c_str(); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
    bool m_null;
};

typedef CA2W CA2T;
typedef CW2A CT2A;

// Wide to wide needs no code page; it still copies, so the caller's buffer may change afterwards.
class CW2W {
public:
    explicit CW2W(LPCWSTR text) : m_text(text ? text : u""), m_null(!text) {}
    operator LPCWSTR() const { return m_null ? nullptr : m_text.c_str(); }

private:
    std::u16string m_text;
    bool m_null;
};
typedef CW2W CW2T;
typedef CW2W CT2W;

}  // namespace ATL
