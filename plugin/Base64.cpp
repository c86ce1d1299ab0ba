/*
 * Converts bytes to Base64 text and back, with the alphabet, padding text and decode table
 * supplied by an encoding object. Two shared constant instances cover the standard and the URL
 * alphabet; the latter writes its padding as "%3D". Encoding sizes its output exactly and fills it
 * in one pass. Decoding first checks padding, line layout and length on the untouched text, then
 * normalises a private copy if needed, and finally appends the bytes to the caller's vector.
 */
#include "Base64.h"

#include <cstring>

#include <openssl/crypto.h>

namespace rqf {

namespace {

const char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr unsigned char kInvalid = 0xFF;

const std::string& LineBreak() {
    static const std::string crlf("\r\n");
    return crlf;
}

// Maps each alphabet character to its 6-bit value and everything else to kInvalid. The padding
// character maps to 0, so it passes the validity test and adds no bits; the surplus zero bytes are
// cut off at the end of decode.
void BuildTable(unsigned char* table, const char* alphabet, char inputPadding) {
    std::memset(table, kInvalid, 256);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    table[static_cast<unsigned char>(inputPadding)] = 0;
}

// The padding text counts as covering pos when one starts at pos or fewer than its length before it.
bool InsidePadding(const std::string& text, size_t pos, const std::string& padding) {
    // Goes back at most one character less than the padding length, stopping at 0. With "%3D" and
    // pos 10 the starts tried are 8, 9 and 10; with "=" only pos itself.
    size_t first = pos >= padding.size() - 1 ? pos - (padding.size() - 1) : 0;
    for (size_t start = first; start <= pos; ++start) {
        if (text.compare(start, padding.size(), padding) == 0)
            return true;
    }
    return false;
}

// The 2 is the length of LineBreak(). compare clamps at the end of the text, so a lone final CR
// gives false, but pos must not exceed the text size.
bool IsLineBreakAt(const std::string& text, size_t pos) { return text.compare(pos, 2, LineBreak()) == 0; }

// Process-wide padding texts and instances, made when the module is loaded.
struct MakeAtStart {
    MakeAtStart() {
        LineBreak();
        Base64Encoding::Instance();
        Base64urlEncoding::Instance();
    }
} makeAtStart;

}  // namespace

// ---- encodings

AlphabetEncoding::AlphabetEncoding(const char* alphabet, const char* padding, char inputPadding)
    : m_alphabet(alphabet), m_padding(padding), m_inputPadding(inputPadding) {
    BuildTable(m_table, alphabet, inputPadding);
}

const char* AlphabetEncoding::getAlphabet() const { return m_alphabet; }
const unsigned char* AlphabetEncoding::getDecodeTable() const { return m_table; }
const std::string& AlphabetEncoding::getPadding() const { return m_padding; }
char AlphabetEncoding::getInputPadding() const { return m_inputPadding; }
// True for "%3D" against '=', which tells decode to turn each padding text into the single
// character the table knows.
bool AlphabetEncoding::isPaddingEscaped() const { return m_padding.size() != 1 || m_padding[0] != m_inputPadding; }

Base64Encoding::Base64Encoding() : AlphabetEncoding(kStandardAlphabet, "=", '=') {}

const Base64Encoding& Base64Encoding::Instance() {
    static const Base64Encoding instance;
    return instance;
}

Base64urlEncoding::Base64urlEncoding() : AlphabetEncoding(kUrlAlphabet, "%3D", '=') {}

const Base64urlEncoding& Base64urlEncoding::Instance() {
    static const Base64urlEncoding instance;
    return instance;
}

// ---- encoder

std::string& encode(const Encoding& encoding, std::string& out, const void* bytes, size_t length) {
    out.clear();
    // Null or empty input yields an empty string, which decode rejects with -1, so empty data does
    // not make the round trip.
    if (!bytes || length == 0)
        return out;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    const char* alphabet = encoding.getAlphabet();
    const std::string& padding = encoding.getPadding();
    const size_t rest = length % 3;
    const size_t padCount = rest == 0 ? 0 : 3 - rest;
    // Must be exact, because the writes below go through a raw pointer without bounds checks. Four
    // bytes give 4 + 2 + 2 = 8 characters with "=", and 4 + 2 + 6 = 12 with "%3D".
    out.resize(length / 3 * 4 + (rest ? rest + 1 : 0) + padCount * padding.size());
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        *o++ = alphabet[b0 >> 2];
        *o++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *o++ = alphabet[b2 & 63];
    }
    if (rest == 1) {
        unsigned b0 = in[i];
        *o++ = alphabet[b0 >> 2];
        *o++ = alphabet[(b0 & 3) << 4];
    } else if (rest == 2) {
        unsigned b0 = in[i], b1 = in[i + 1];
        *o++ = alphabet[b0 >> 2];
        *o++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = alphabet[(b1 & 15) << 2];
    }
    for (size_t pad = 0; pad < padCount; ++pad) {
        padding.copy(o, padding.size());
        o += padding.size();
    }
    return out;
}

// ---- decoder

int decode(const Encoding& encoding, const std::string& text, std::vector<unsigned char>& out) {
    // Returns -1 for empty text, -2 for malformed text, -3 if normalising fails and 0 on success.
    // On failure the contents and length of out are as before.
    if (text.empty())
        return -1;
    const std::string& padding = encoding.getPadding();
    const std::string& crlf = LineBreak();

    // Padding: from its first occurrence on, only padding texts and line breaks.
    size_t paddingCount = 0;
    size_t paddingStart = text.find(padding);
    if (paddingStart != std::string::npos) {
        size_t pos = paddingStart;
        while (pos < text.size()) {
            if (text.compare(pos, padding.size(), padding) == 0) {
                ++paddingCount;
                pos += padding.size();
            } else if (text.compare(pos, crlf.size(), crlf) == 0) {
                pos += crlf.size();
            } else {
                return -2;
            }
        }
    }

    // Line layout: every line as long as the first.
    size_t lineBreaks = 0;
    size_t firstBreak = text.find(crlf);
    if (firstBreak != std::string::npos) {
        const size_t lineLength = firstBreak;
        // Checks where each line should end. Escaped padding may make the last line longer: in
        // "QUJD\r\nRA%3D%3D" position 10 falls within the first "%3D" and is accepted.
        for (size_t pos = lineLength; pos < text.size(); pos += lineLength + 2) {
            if (IsLineBreakAt(text, pos))
                continue;
            if (InsidePadding(text, pos, padding))
                continue;
            return -2;
        }
        for (size_t pos = text.find(crlf); pos != std::string::npos; pos = text.find(crlf, pos + crlf.size()))
            ++lineBreaks;
    }

    // Length of the data characters.
    const size_t paddingChars = paddingCount * padding.size();
    // Keeps the unsigned subtraction below from wrapping.
    if (text.size() < lineBreaks * crlf.size() + paddingChars)
        return -2;
    const size_t dataLength = text.size() - lineBreaks * crlf.size() - paddingChars;
    // One leftover character holds only 6 bits, too few for a byte.
    if (dataLength % 4 == 1)
        return -2;
    // The outer modulo turns 4 into 0 for complete groups; 6 data characters need 2. Missing
    // padding is an error, while surplus padding is tolerated and removed later.
    const size_t needed = (4 - dataLength % 4) % 4;
    if (paddingCount < needed)
        return -2;

    // A working copy only when something has to change. Encoded PINs pass through here, so the copy is wiped
    // over its whole allocation when it goes.
    std::string copy;
    struct WipeOnExit {
        std::string& text;
        ~WipeOnExit() {
            // Growing to the capacity does not reallocate, so the wipe also reaches bytes left
            // behind when the copy was shortened. wipeCopy is declared after copy and therefore
            // destroyed first, while the buffer still exists.
            text.resize(text.capacity());
            OPENSSL_cleanse(text.data(), text.size());
        }
    } wipeCopy{copy};
    const bool rewrite = paddingCount > needed || (encoding.isPaddingEscaped() && needed > 0) || lineBreaks > 0;
    if (rewrite) {
        copy = text;
        for (size_t surplus = paddingCount - needed; surplus > 0; --surplus) {
            size_t pos = copy.rfind(padding);
            if (pos == std::string::npos)
                return -3;
            copy.erase(pos, padding.size());
        }
        if (encoding.isPaddingEscaped()) {
            // Replaces from right to left, so a shrinking replacement does not shift the padding
            // texts still to be found.
            size_t searchEnd = std::string::npos;
            for (size_t n = 0; n < needed; ++n) {
                size_t pos = copy.rfind(padding, searchEnd);
                if (pos == std::string::npos)
                    return -3;
                copy.replace(pos, padding.size(), 1, encoding.getInputPadding());
                // Without this stop, pos - 1 would wrap to npos and restart the search at the end.
                if (pos == 0)
                    break;
                searchEnd = pos - 1;
            }
        }
        // Compacts in place; w never passes r. Only full CRLF pairs are dropped, so a stray CR
        // stays and fails the table lookup.
        size_t w = 0;
        for (size_t r = 0; r < copy.size(); ++r) {
            if (copy[r] == '\r' && r + 1 < copy.size() && copy[r + 1] == '\n') {
                ++r;
                continue;
            }
            copy[w++] = copy[r];
        }
        copy.resize(w);
    }
    const std::string& work = rewrite ? copy : text;

    // Decoded bytes go after whatever out already holds; this length is the rollback point.
    const size_t original = out.size();
    if (work.size() % 4 != 0) {
        out.resize(original);
        return -3;
    }
    const unsigned char* table = encoding.getDecodeTable();
    out.resize(original + work.size() / 4 * 3);
    unsigned char* o = out.data() + original;
    for (size_t i = 0; i < work.size(); i += 4) {
        const unsigned x0 = table[static_cast<unsigned char>(work[i])];
        const unsigned x1 = table[static_cast<unsigned char>(work[i + 1])];
        const unsigned x2 = table[static_cast<unsigned char>(work[i + 2])];
        const unsigned x3 = table[static_cast<unsigned char>(work[i + 3])];
        if ((x0 | x1 | x2 | x3) & 0x80) {  // table values are below 64 or 0xFF
            // Shrinking a vector does not clear its storage, so the partly decoded bytes are wiped
            // first.
            OPENSSL_cleanse(out.data() + original, out.size() - original);
            out.resize(original);
            return -2;
        }
        *o++ = static_cast<unsigned char>((x0 << 2) | (x1 >> 4));
        *o++ = static_cast<unsigned char>((x1 << 4) | (x2 >> 2));
        *o++ = static_cast<unsigned char>((x2 << 6) | x3);
    }
    // Each needed padding character produced one zero byte. "QQ==" decodes to 65, 0, 0 and keeps
    // only the 65.
    out.resize(out.size() - needed);
    return 0;
}

std::string& base64Encode(std::string& out, const void* bytes, size_t length) {
    return encode(Base64Encoding::Instance(), out, bytes, length);
}

int base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    return decode(Base64Encoding::Instance(), text, out);
}

}  // namespace rqf
