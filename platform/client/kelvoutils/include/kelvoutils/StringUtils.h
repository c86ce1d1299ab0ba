// String helpers of the client's utility library. Wide text is UTF-16, narrow text UTF-8.
#pragma once

#include <string>

#define KELVOUTILS_API __attribute__((visibility("default")))

namespace kelvoutils {

// UTF-8 -> UTF-16 and back; invalid sequences become U+FFFD.
KELVOUTILS_API std::u16string toWideString(const std::string& utf8);
KELVOUTILS_API std::string toString(const std::u16string& text);

// The whole text (blanks around it allowed) as a decimal number; defaultValue otherwise or out of range.
KELVOUTILS_API int parseInt(const std::u16string& text, int defaultValue);
KELVOUTILS_API int parseInt(const std::string& text, int defaultValue);

// "true"/"1"/"yes" and "false"/"0"/"no", ignoring case and blanks around; defaultValue otherwise.
KELVOUTILS_API bool toBool(const std::u16string& text, bool defaultValue);
KELVOUTILS_API bool toBool(const std::string& text, bool defaultValue);

// Decimal digits after optional blanks; 0 when there are none; saturates at the type's limit.
KELVOUTILS_API unsigned long toUnsignedLong(const std::u16string& text);
KELVOUTILS_API unsigned long toUnsignedLong(const std::string& text);

KELVOUTILS_API bool caseInsensitiveStringEquals(const std::u16string& a, const std::u16string& b);

// Zeroes every character, then empties the string.
KELVOUTILS_API void secureEraseString(std::string& text);

// Removes leading and trailing blanks (space, TAB, CR, LF) in place, without a temporary copy.
KELVOUTILS_API void trim(std::string& text);

// "\" followed by two hexadecimal digits becomes that byte ("\40" -> "@"); anything else is kept.
KELVOUTILS_API std::string unescapeJid(const std::string& jid);

}  // namespace kelvoutils
