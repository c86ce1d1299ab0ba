// A secret text kept encrypted in memory under a process-wide key; decrypted only into buffers that wipe
// themselves. One library for the whole process, so every component shares type, cipher and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#define RQF_SECURE_API __attribute__((visibility("default")))

// Sets every byte to 0 in a way the compiler keeps.
RQF_SECURE_API void SecureZeroBytes(void* bytes, size_t length);
// Sets every character to 0, then empties the string.
RQF_SECURE_API void SecureClearString(std::string& text);

namespace rqf {

// Heap bytes that are zeroed before they are freed. A new buffer is filled with 0xFF.
class RQF_SECURE_API SecureByteBuffer {
public:
    SecureByteBuffer() = default;
    ~SecureByteBuffer();
    SecureByteBuffer(const SecureByteBuffer&) = delete;
    SecureByteBuffer& operator=(const SecureByteBuffer&) = delete;

    // Releases what it held, then holds length new bytes (0xFF).
    void Allocate(uint32_t length);
    // Zeroes and frees the bytes; pointer and length become null and 0.
    void Release();
    // Shortens the length that counts (the allocation stays as it is until Release).
    void SetLength(uint32_t length);

    unsigned char* Data() const { return m_data; }
    uint32_t Length() const { return m_length; }

private:
    unsigned char* m_data = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

// The state behind a secure string; destroying it wipes the cipher text, then the vector.
struct RQF_SECURE_API SecureStringData {
    bool empty = true;
    SecureByteBuffer iv;
    SecureByteBuffer cipherText;
    ~SecureStringData();
};

// Owner of one decrypted, NUL-terminated text; wipes it when it lets it go.
class RQF_SECURE_API PlainTextBuffer {
public:
    PlainTextBuffer();
    ~PlainTextBuffer();
    PlainTextBuffer(const PlainTextBuffer&) = delete;
    PlainTextBuffer& operator=(const PlainTextBuffer&) = delete;

    // Wipes and frees what it held, then owns bytes (allocated with new[], length + 1 with the NUL).
    // No bytes or length 0: holds nothing (the bytes, if any, are freed) and returns false.
    bool Assign(char* bytes, uint32_t length);
    // The text, or "" when it holds nothing.
    const char* CStr() const;
    uint32_t Length() const;

private:
    void Clear();
    struct Text {
        char* bytes;
        uint32_t length;
    };
    Text* m_text;
};

class RQF_SECURE_API SecureString {
public:
    SecureString();
    SecureString(const std::string& text);
    SecureString(const char* bytes, int length);

    bool IsEmpty() const;
    // Decrypts into buffer; leaves buffer as it is when there is no cipher text or decryption fails.
    void GetPlainText(PlainTextBuffer& buffer) const;
    // Encrypts the bytes as the string's content; null bytes change nothing. Used by the constructors.
    void SetData(const char* bytes, int length);

private:
    static bool BuildCipherKey(SecureByteBuffer& key);
    static bool GenerateIV(SecureByteBuffer& iv);
    static bool Encrypt(const SecureByteBuffer& key, const SecureByteBuffer& iv, const unsigned char* input,
                        int length, SecureByteBuffer& out);
    static bool Decrypt(const SecureByteBuffer& key, const SecureByteBuffer& iv, const SecureByteBuffer& cipherText,
                        SecureByteBuffer& out);

    std::shared_ptr<SecureStringData> m_data;
};

}  // namespace rqf
