// Compiler COM support: _com_error and _com_issue_error.
#pragma once

#include <windows.h>

// Carries one HRESULT through a C++ throw: _com_issue_error throws it and a handler reads it back
// with Error(); copying is noexcept, duplicating just the code.
class W32_API _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept;
    _com_error(const _com_error& other) noexcept = default;
    _com_error& operator=(const _com_error& other) noexcept = default;
    virtual ~_com_error();
    HRESULT Error() const noexcept;
    const WCHAR* ErrorMessage() const noexcept;

private:
    HRESULT hr_;
};

// Throws _com_error(hr).
[[noreturn]] W32_API void _com_issue_error(HRESULT hr);
