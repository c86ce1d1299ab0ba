// Text and time helpers shared by the whole module: in-place wide-string editing, XML escaping, integer
// reading, ANSI/UTF-8/UTF-16 conversions, wide formatting, framework times and host toolbar names.
// None keeps state; each is safe on its own arguments from any thread.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "win32/types.h"

struct KelvoSelectionContextStruct;

// A range of characters inside a wide string (begin, end); both null when empty. Valid while the string is
// unchanged: build a new string from it with std::u16string(range.first, range.second).
typedef std::pair<const WCHAR*, const WCHAR*> WStrRange;

// Editing in place.
void ReplaceAll(std::u16string& text, const WCHAR* from, const WCHAR* to);
void XmlEscape(std::u16string& text);
void XmlUnescape(std::u16string& text);
void WStrMakeLowerAscii(std::u16string& text);
void WStrTrimRight(std::u16string& text);
void WStrTrimLeft(std::u16string& text);
void WStrAppend(std::u16string& text, const WCHAR* tail);

// Reading.
WStrRange WStrLeft(const std::u16string& text, size_t count);
WStrRange WStrRight(const std::u16string& text, size_t count);
WStrRange WStrMid(const std::u16string& text, size_t start, size_t count);
// -1, 0 or 1, ignoring case; an empty string equals a null or empty other.
int WStrCompareNoCase(const std::u16string& text, const WCHAR* other);
const WCHAR* WStrCStrOrNull(const std::u16string& text);
const WCHAR* WcsStrNoCase(const WCHAR* haystack, const WCHAR* needle);
// C integer rules (blanks, one sign, 0x hexadecimal, leading-zero octal), wrapping in 32 bits. Returns the
// position after the digits, text itself when no digit was read (out unchanged), null for null text.
const WCHAR* WcsToInt(const WCHAR* text, int& out);
int WStrToInt(const std::u16string& text);
std::u16string RemoveSpaces(const std::u16string& text);

// ANSI code page (CP_ACP) conversions. length -1: up to the NUL.
void AssignAnsiToWString(std::u16string& out, size_t offset, const char* text, int length);
std::u16string WStringFromAnsiString(const std::string& text);
std::u16string WStringFromAnsi(const char* text);
void AssignAnsiString(std::u16string& out, const std::string& text);
void AssignWideToAnsi(std::string& out, const WCHAR* text, int length);

// UTF-8 <-> UTF-16.
std::u16string StringToWString(const std::string& utf8);
std::string WStringToString(const std::u16string& text);
// WStringToString for text that holds secrets: out is wiped, then filled in one block sized from an exact count, so
// no partial copy is ever freed. The rules are the converter's: a lone surrogate becomes U+FFFD.
void WStringToSecretString(std::u16string_view text, std::string& out);
// Well-formed UTF-8: no overlong form, surrogate, code point past U+10FFFF or cut sequence. Such a text comes back
// byte for byte from a conversion to UTF-16 and back.
bool IsValidUtf8(std::string_view text);

// printf-style wide formatting (%s wide, %S narrow) into out; returns the length written. Formats are literals
// or string-table texts. A text that would pass one million characters gives 0 and an empty out.
int FormatString(std::u16string& out, const WCHAR* format, ...);
int FormatStringV(std::u16string& out, const WCHAR* format, va_list args);

// Time. Framework times are Unix seconds of the local wall clock, taken without time-zone conversion.
SYSTEMTIME UnixTimeToSystemTime(int64_t seconds);
std::u16string FormatSystemTime(const SYSTEMTIME& time);  // 2017/05/29 09:05
bool IsToday(const SYSTEMTIME& time);
bool IsAfterToday(const SYSTEMTIME& time);

// Host toolbar names (case-sensitive).
bool IsIMWindowToolbar(const WCHAR* toolbarName);
bool IsPChatFilterToolbar(const WCHAR* toolbarName);

// The context's "IntegratedConversationId" property as a number; -1 when absent or not a number.
int GetIntegratedConversationId(const std::shared_ptr<KelvoSelectionContextStruct>& context);
