// Shared by the text sources of libwin32.
#pragma once

#include <string>

#include "win32/loader.h"
#include "win32/types.h"

namespace w32text {

constexpr char16_t kReplacement = 0xFFFD;

// UTF-8 -> UTF-16, invalid sequences as U+FFFD (one per maximal invalid prefix).
void DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out);
// UTF-16 -> UTF-8; a lone surrogate becomes defaultChar when given (returns true then), else U+FFFD.
bool EncodeUtf8(const char16_t* s, size_t n, std::string& out, const char* defaultChar);
size_t Length(const char16_t* s);
char16_t FoldUnit(char16_t c);
char16_t ToLowerUnit(char16_t c);
char16_t ToUpperUnit(char16_t c);

}  // namespace w32text
