// AES-256-GCM under a random 32-byte key per user, kept in a file that only the user may read. The output is
// version (1 byte) | nonce (12) | cipher text | tag (16); the context is bound as associated data.
#include "PLKCoreUtils/EncryptionUtils.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

#include "PLKCoreUtils/FileUtils.h"
#include "path_map.h"

namespace PLKCoreUtils {

namespace {

constexpr unsigned char kVersion = 1;
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

std::atomic<bool> g_failNext{false};
std::mutex g_keyMutex;

struct Key {
    unsigned char bytes[kKeySize];
    Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

std::string KeyFolder() { return MapClientPath(FileUtils::getUserLocalAppDir() + "\\PLKCoreUtils"); }

// Repeats a read or write until all n bytes have moved; false on an error or an early end.
template <typename Transfer>
bool Fully(size_t n, Transfer transfer) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = transfer(done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool ReadFully(int fd, unsigned char* buf, size_t n) {
    return Fully(n, [&](size_t done) { return ::read(fd, buf + done, n - done); });
}

bool WriteFully(int fd, const unsigned char* buf, size_t n) {
    return Fully(n, [&](size_t done) { return ::write(fd, buf + done, n - done); });
}

// A key file is used only when it is this user's own regular file, unreadable by anyone else, of the key's size.
bool ReadKey(const std::string& path, Key& key, bool& missing) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeySize) &&
              ReadFully(fd, key.bytes, kKeySize);
    ::close(fd);
    return ok;
}

// Writes a new key beside the key file and links it into place, so that a concurrent first use sees either no key
// or a whole one; the loser of a race reads the winner's key.
bool CreateKey(const std::string& folder, const std::string& path, Key& key) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (RAND_bytes(key.bytes, kKeySize) != 1)
        return false;
    std::string temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0 && WriteFully(fd, key.bytes, kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked)
        return true;
    if (written && linkError == EEXIST) {
        bool missing = false;
        return ReadKey(path, key, missing);
    }
    return false;
}

bool UserKey(Key& key) {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    const std::string folder = KeyFolder();
    const std::string path = folder + "/UserKey";
    bool missing = false;
    if (ReadKey(path, key, missing))
        return true;
    if (!missing)
        return false;
    return CreateKey(folder, path, key);
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() {
        if (ctx) {
            EVP_CIPHER_CTX_reset(ctx);
            EVP_CIPHER_CTX_free(ctx);
        }
    }
};

// One AES-256-GCM pass over length bytes with the context as associated data: encrypting writes the tag,
// decrypting checks it.
bool Gcm(bool encrypt, const Key& key, const unsigned char* nonce, const std::string& context,
         const unsigned char* in, size_t length, unsigned char* out, unsigned char* tag) {
    const int enc = encrypt ? 1 : 0;
    CipherContext c;
    int n1 = 0;
    int n2 = 0;
    int ignored = 0;
    return c.ctx && EVP_CipherInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) == 1 &&
           EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
           EVP_CipherInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce, enc) == 1 &&
           EVP_CipherUpdate(c.ctx, nullptr, &ignored, reinterpret_cast<const unsigned char*>(context.data()),
                            static_cast<int>(context.size())) == 1 &&
           EVP_CipherUpdate(c.ctx, out, &n1, in, static_cast<int>(length)) == 1 &&
           (encrypt || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1) &&
           EVP_CipherFinal_ex(c.ctx, out + n1, &n2) == 1 && static_cast<size_t>(n1 + n2) == length &&
           (!encrypt || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1);
}

}  // namespace

void EncryptionUtils::failNextCall() { g_failNext = true; }

bool EncryptionUtils::encrypt(const std::string& context, rqf::SecureString plain, std::vector<unsigned char>& out) {
    out.clear();
    if (g_failNext.exchange(false))
        return false;
    if (context.size() > static_cast<size_t>(INT_MAX))
        return false;
    Key key;
    if (!UserKey(key))
        return false;

    rqf::PlainTextBuffer text;
    plain.GetPlainText(text);
    const unsigned char* input = reinterpret_cast<const unsigned char*>(text.CStr());
    const size_t length = text.Length();
    if (length > static_cast<size_t>(INT_MAX) - 64)
        return false;

    std::vector<unsigned char> result(1 + kNonceSize + length + kTagSize);
    result[0] = kVersion;
    unsigned char* nonce = result.data() + 1;
    unsigned char* body = nonce + kNonceSize;
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return false;

    if (!Gcm(true, key, nonce, context, input, length, body, body + length))
        return false;
    out.swap(result);
    return true;
}

bool EncryptionUtils::decrypt(const std::string& context, const std::vector<unsigned char>& in,
                              rqf::SecureString& out) {
    out = rqf::SecureString();
    if (in.size() < 1 + kNonceSize + kTagSize || in[0] != kVersion || in.size() > static_cast<size_t>(INT_MAX) ||
        context.size() > static_cast<size_t>(INT_MAX))
        return false;
    Key key;
    if (!UserKey(key))
        return false;

    const unsigned char* nonce = in.data() + 1;
    const unsigned char* body = nonce + kNonceSize;
    const size_t length = in.size() - 1 - kNonceSize - kTagSize;
    std::vector<unsigned char> plain(length + 1);
    unsigned char tag[kTagSize];
    std::copy(body + length, body + length + kTagSize, tag);

    bool ok = Gcm(false, key, nonce, context, body, length, plain.data(), tag);
    if (ok)
        out = rqf::SecureString(reinterpret_cast<const char*>(plain.data()), static_cast<int>(length));
    OPENSSL_cleanse(plain.data(), plain.size());
    return ok;
}

}  // namespace PLKCoreUtils
