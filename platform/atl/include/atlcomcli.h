// A self-freeing BSTR holder.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

namespace ATL {

// Owns one BSTR: frees it on destruction; a copy makes a new BSTR.
class CComBSTR {
public:
    BSTR m_str = nullptr;

    CComBSTR() = default;
    // Null text leaves the holder null, whereas empty text gives a real zero-length BSTR, so
    // operator! tells them apart.
    CComBSTR(LPCOLESTR text) : m_str(text ? ::SysAllocString(text) : nullptr) {}  // NOLINT: implicit
    CComBSTR(int length, LPCOLESTR text) : m_str(::SysAllocStringLen(text, static_cast<UINT>(length))) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    ~CComBSTR() { ::SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other) {
        if (this != std::addressof(other)) {
            BSTR copy = other.Copy();
            ::SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept {
        if (this != std::addressof(other)) {
            ::SysFreeString(m_str);
            m_str = std::exchange(other.m_str, nullptr);
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR text) {
        // Allocated before the old string is freed, because text may point into m_str itself.
        BSTR copy = text ? ::SysAllocString(text) : nullptr;
        ::SysFreeString(m_str);
        m_str = copy;
        return *this;
    }

    operator BSTR() const { return m_str; }
    // Exposes the slot for out-parameters without freeing it; a string already held must be
    // emptied first or its pointer is overwritten.
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return m_str == nullptr; }

    unsigned int Length() const { return ::SysStringLen(m_str); }
    // Copies by stored length rather than up to a null character, so embedded nulls survive.
    BSTR Copy() const { return m_str ? ::SysAllocStringLen(m_str, ::SysStringLen(m_str)) : nullptr; }
    void Attach(BSTR str) {
        // Re-attaching the string already held must not free it, or m_str would dangle.
        if (str != m_str) {
            ::SysFreeString(m_str);
            m_str = str;
        }
    }
    // Ownership passes to the caller, who must free the result with SysFreeString.
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    void Empty() {
        ::SysFreeString(m_str);
        m_str = nullptr;
    }
};

}  // namespace ATL
