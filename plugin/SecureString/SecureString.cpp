#include "SecureString.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>

#include <pthread.h>
#include <unistd.h>
#include <mutex>
#include <new>

namespace {

constexpr uint32_t kKeyLength = 32;
constexpr uint32_t kIvLength = 16;
// Room the cipher may add to a text: padding up to one block, with a block to spare.
constexpr uint32_t kCipherSlack = 32;

// Fetched once: an implicit fetch on every initialisation looks the cipher up in the providers each time. The
// cipher holds no key.
const EVP_CIPHER* SecureCipher() {
    static const EVP_CIPHER* const cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        return fetched ? fetched : EVP_aes_256_cbc();
    }();
    return cipher;
}

// The process key: drawn once from the random generator, held only here.
class ProcessKey {
public:
    bool CopyTo(unsigned char* out) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ready) {
            if (RAND_bytes(m_key, static_cast<int>(kKeyLength)) != 1)
                return false;
            m_ready = true;
        }
        std::memcpy(out, m_key, kKeyLength);
        return true;
    }
    ~ProcessKey() { OPENSSL_cleanse(m_key, sizeof m_key); }

private:
    std::mutex m_mutex;
    bool m_ready = false;
    unsigned char m_key[kKeyLength] = {};
};

ProcessKey& TheProcessKey() {
    static ProcessKey* key = new ProcessKey();  // never destroyed: secure strings may outlive static teardown
    return *key;
}

// One cipher context per thread, keyed afresh for every text: a new context costs its allocations and the
// provider's set-up each time. Between uses it is keyed with zeros, so it holds nothing of the process key.
class ThreadCipher {
public:
    ~ThreadCipher() { Drop(); }

    EVP_CIPHER_CTX* Begin(const unsigned char* key, const unsigned char* iv, int encrypt) {
        if (!m_ctx)
            m_ctx = EVP_CIPHER_CTX_new();
        if (!m_ctx)
            return nullptr;
        // Naming the cipher again would reset the context; once it is set, only the key, IV and direction change.
        const EVP_CIPHER* cipher = EVP_CIPHER_CTX_get0_cipher(m_ctx) ? nullptr : SecureCipher();
        if (EVP_CipherInit_ex(m_ctx, cipher, nullptr, key, iv, encrypt) != 1) {
            Drop();
            return nullptr;
        }
        return m_ctx;
    }

    void End() {
        static const unsigned char zeroKey[kKeyLength] = {};
        static const unsigned char zeroIv[kIvLength] = {};
        if (m_ctx && EVP_CipherInit_ex(m_ctx, nullptr, nullptr, zeroKey, zeroIv, 1) != 1)
            Drop();
    }

private:
    void Drop() {
        EVP_CIPHER_CTX_free(m_ctx);  // cleanses what it held
        m_ctx = nullptr;
    }

    EVP_CIPHER_CTX* m_ctx = nullptr;
};

// The thread's context for one text, keyed with zeros again on every way out.
class CipherUse {
public:
    CipherUse(const unsigned char* key, const unsigned char* iv, int encrypt)
        : m_ctx(Thread().Begin(key, iv, encrypt)) {}
    ~CipherUse() { Thread().End(); }
    CipherUse(const CipherUse&) = delete;
    CipherUse& operator=(const CipherUse&) = delete;
    EVP_CIPHER_CTX* ctx() const { return m_ctx; }

private:
    static ThreadCipher& Thread() {
        thread_local ThreadCipher cipher;
        return cipher;
    }
    EVP_CIPHER_CTX* m_ctx;
};

}  // namespace

void SecureZeroBytes(void* bytes, size_t length) {
    if (bytes && length)
        OPENSSL_cleanse(bytes, length);
}

void SecureClearString(std::string& text) {
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

namespace rqf {

// ---- SecureByteBuffer

SecureByteBuffer::~SecureByteBuffer() { Release(); }

void SecureByteBuffer::Allocate(uint32_t length) {
    Release();
    if (length == 0)
        return;
    m_data = new unsigned char[length];
    std::memset(m_data, 0xFF, length);
    m_length = length;
    m_capacity = length;
}

void SecureByteBuffer::Release() {
    if (m_data) {
        SecureZeroBytes(m_data, m_capacity);
        delete[] m_data;
    }
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void SecureByteBuffer::SetLength(uint32_t length) {
    if (length <= m_capacity)
        m_length = length;
}

SecureStringData::~SecureStringData() {
    cipherText.Release();
    iv.Release();
}

// ---- PlainTextBuffer

PlainTextBuffer::PlainTextBuffer() : m_text(new Text{nullptr, 0}) {}

PlainTextBuffer::~PlainTextBuffer() {
    Clear();
    delete m_text;
}

void PlainTextBuffer::Clear() {
    if (m_text->bytes) {
        SecureZeroBytes(m_text->bytes, static_cast<size_t>(m_text->length) + 1);
        delete[] m_text->bytes;
    }
    m_text->bytes = nullptr;
    m_text->length = 0;
}

bool PlainTextBuffer::Assign(char* bytes, uint32_t length) {
    Clear();
    if (!bytes)
        return false;
    if (length == 0) {
        delete[] bytes;
        return false;
    }
    m_text->bytes = bytes;
    m_text->length = length;
    return true;
}

const char* PlainTextBuffer::CStr() const { return m_text->bytes ? m_text->bytes : ""; }

uint32_t PlainTextBuffer::Length() const { return m_text->length; }

// ---- SecureString

namespace {

// Every string without content shares this one state; it is never written, so a default string costs no allocation.
const std::shared_ptr<SecureStringData>& NoContent() {
    static const std::shared_ptr<SecureStringData> none = std::make_shared<SecureStringData>();
    return none;
}

}  // namespace

SecureString::SecureString() : m_data(NoContent()) {}

SecureString::SecureString(const std::string& text) : SecureString() {
    SetData(text.data(), static_cast<int>(text.size()));
}

SecureString::SecureString(const char* bytes, int length) : SecureString() { SetData(bytes, length); }

bool SecureString::IsEmpty() const { return m_data->empty; }

bool SecureString::BuildCipherKey(SecureByteBuffer& key) {
    key.Allocate(kKeyLength);
    return TheProcessKey().CopyTo(key.Data());
}

namespace {

// Forks seen by this process; a child counts its own fork, so a pool filled before it no longer matches.
std::atomic<unsigned> g_forks{0};
void CountFork() { g_forks.fetch_add(1, std::memory_order_relaxed); }
// Without the handler every draw asks for the process id instead, a system call each time.
const bool g_forksCounted = pthread_atfork(nullptr, nullptr, CountFork) == 0;

// Random bytes drawn from the generator in blocks, so that one call serves many vectors; each byte is handed out
// once and wiped. A forked process draws afresh rather than repeat its parent's bytes.
bool DrawRandom(unsigned char* out, size_t n) {
    thread_local struct Pool {
        unsigned char bytes[4096];
        size_t left = 0;
        unsigned forks = 0;
        pid_t owner = 0;
        ~Pool() { OPENSSL_cleanse(bytes, sizeof bytes); }
    } pool;
    if (n > sizeof pool.bytes)
        return RAND_bytes(out, static_cast<int>(n)) == 1;
    const unsigned forks = g_forks.load(std::memory_order_relaxed);
    const pid_t self = g_forksCounted ? 0 : ::getpid();
    if (pool.left < n || pool.forks != forks || pool.owner != self) {
        if (RAND_bytes(pool.bytes, static_cast<int>(sizeof pool.bytes)) != 1) {
            pool.left = 0;
            return false;
        }
        pool.left = sizeof pool.bytes;
        pool.forks = forks;
        pool.owner = self;
    }
    unsigned char* from = pool.bytes + (sizeof pool.bytes - pool.left);
    std::memcpy(out, from, n);
    OPENSSL_cleanse(from, n);
    pool.left -= n;
    return true;
}

}  // namespace

bool SecureString::GenerateIV(SecureByteBuffer& iv) {
    iv.Allocate(kIvLength);
    return DrawRandom(iv.Data(), kIvLength);
}

bool SecureString::Encrypt(const SecureByteBuffer& key, const SecureByteBuffer& iv, const unsigned char* input,
                           int length, SecureByteBuffer& out) {
    out.Release();
    if (length < 0 || static_cast<uint32_t>(length) > UINT32_MAX - kCipherSlack)
        return false;
    out.Allocate(static_cast<uint32_t>(length) + kCipherSlack);
    CipherUse c(key.Data(), iv.Data(), 1);
    if (!c.ctx())
        return false;
    int first = 0;
    int second = 0;
    if (EVP_EncryptUpdate(c.ctx(), out.Data(), &first, input, length) != 1)
        return false;
    if (EVP_EncryptFinal_ex(c.ctx(), out.Data() + first, &second) != 1)
        return false;
    out.SetLength(static_cast<uint32_t>(first + second));
    return true;
}

bool SecureString::Decrypt(const SecureByteBuffer& key, const SecureByteBuffer& iv,
                           const SecureByteBuffer& cipherText, SecureByteBuffer& out) {
    out.Release();
    if (cipherText.Length() == 0 || cipherText.Length() > INT32_MAX - kCipherSlack)
        return false;
    // One block to spare beyond the cipher text, as the cipher may write a whole block at a time.
    out.Allocate(cipherText.Length() + kCipherSlack);
    out.SetLength(cipherText.Length());
    CipherUse c(key.Data(), iv.Data(), 0);
    if (!c.ctx())
        return false;
    int first = 0;
    int second = 0;
    if (EVP_DecryptUpdate(c.ctx(), out.Data(), &first, cipherText.Data(), static_cast<int>(cipherText.Length())) != 1)
        return false;
    if (EVP_DecryptFinal_ex(c.ctx(), out.Data() + first, &second) != 1)
        return false;
    out.SetLength(static_cast<uint32_t>(first + second));
    return true;
}

void SecureString::SetData(const char* bytes, int length) {
    if (!bytes)
        return;
    if (m_data == NoContent()) {
        if (length == 0)
            return;
        m_data = std::make_shared<SecureStringData>();
    }
    SecureStringData& data = *m_data;
    data.empty = (length == 0);
    if (length == 0)
        return;
    SecureByteBuffer key;
    bool ok = BuildCipherKey(key) && GenerateIV(data.iv) &&
              Encrypt(key, data.iv, reinterpret_cast<const unsigned char*>(bytes), length, data.cipherText);
    if (!ok) {
        data.empty = true;
        data.cipherText.Release();
        data.iv.Release();
    }
    key.Release();
}

void SecureString::GetPlainText(PlainTextBuffer& buffer) const {
    const SecureStringData& data = *m_data;
    if (data.cipherText.Length() == 0)
        return;
    SecureByteBuffer key;
    SecureByteBuffer plain;
    if (BuildCipherKey(key) && Decrypt(key, data.iv, data.cipherText, plain) && plain.Length() > 0) {
        char* copy = new char[static_cast<size_t>(plain.Length()) + 1];
        std::memcpy(copy, plain.Data(), plain.Length());
        copy[plain.Length()] = '\0';
        buffer.Assign(copy, plain.Length());
    }
    key.Release();
    plain.Release();
}

}  // namespace rqf
