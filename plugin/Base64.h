// Base64 text of bytes (standard alphabet) and the checked decoder; the URL-safe alphabet is kept beside it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rqf {

// An alphabet of 64 characters with its padding.
class Encoding {
public:
    virtual ~Encoding() = default;
    // The 64 characters for the values 0-63.
    virtual const char* getAlphabet() const = 0;
    // 256 entries: the byte's value, 0xFF for a byte outside the alphabet; the input padding has the value 0.
    virtual const unsigned char* getDecodeTable() const = 0;
    // What the encoder writes as padding and the decoder searches for.
    virtual const std::string& getPadding() const = 0;
    // The padding character the decoder works with once padding texts are converted.
    virtual char getInputPadding() const = 0;
    // True when the padding text differs from the input padding character.
    virtual bool isPaddingEscaped() const = 0;
};

// An encoding given by its alphabet and padding, with the decode table built from them.
class AlphabetEncoding : public Encoding {
public:
    const char* getAlphabet() const override;
    const unsigned char* getDecodeTable() const override;
    const std::string& getPadding() const override;
    char getInputPadding() const override;
    bool isPaddingEscaped() const override;

protected:
    AlphabetEncoding(const char* alphabet, const char* padding, char inputPadding);

private:
    const char* m_alphabet;
    std::string m_padding;
    char m_inputPadding;
    unsigned char m_table[256];
};

// RFC 4648 standard alphabet, "=" padding.
class Base64Encoding : public AlphabetEncoding {
public:
    static const Base64Encoding& Instance();

private:
    Base64Encoding();
};

// RFC 4648 URL-safe alphabet; its padding is written URL-escaped as "%3D".
class Base64urlEncoding : public AlphabetEncoding {
public:
    static const Base64urlEncoding& Instance();

private:
    Base64urlEncoding();
};

// Base64 text of the bytes on one line, written into out (replacing its content); returns out.
std::string& base64Encode(std::string& out, const void* bytes, size_t length);

// Appends the decoded bytes of text (lines may be broken by CR LF) to out. 0 on success, -1 for an empty
// text, -2 or -3 for invalid text; out gains nothing for invalid text.
int base64Decode(const std::string& text, std::vector<unsigned char>& out);

// The same two with another encoding.
std::string& encode(const Encoding& encoding, std::string& out, const void* bytes, size_t length);
int decode(const Encoding& encoding, const std::string& text, std::vector<unsigned char>& out);

}  // namespace rqf
