// Base64 and secure strings against the bare library calls that do the same work.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "Base64.h"
#include "SecureString.h"

namespace {

// Times the Base64 and SecureString code, each followed by a benchmark of the OpenSSL calls set
// beside it. Both sides of a pair draw their input from one generator with a fixed seed, so they
// work on identical bytes in every run. Inputs, and the Base64 benchmarks' output buffers, are
// made before the timed loop. The Base64 throughput counts binary bytes, not text, for decoding as
// well as encoding.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of a generator modulo 2^32 repeat after short
        // periods.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

void BM_Base64Encode(benchmark::State& state) {
    const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
    std::string out;
    for (auto _ : state) {
        rqf::base64Encode(out, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EvpEncodeBlock(benchmark::State& state) {
    const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
    // Four characters for each three bytes begun, plus the terminating zero EVP_EncodeBlock
    // writes: 1024 bytes need 342 * 4 + 1 = 1369.
    std::vector<unsigned char> out((bytes.size() + 2) / 3 * 4 + 1);
    for (auto _ : state) {
        int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Base64Decode(benchmark::State& state) {
    const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
    std::string text;
    rqf::base64Encode(text, bytes.data(), bytes.size());
    std::vector<unsigned char> out;
    for (auto _ : state) {
        out.clear();
        int r = rqf::base64Decode(text, out);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EvpDecodeBlock(benchmark::State& state) {
    const std::string bytes = Bytes(static_cast<size_t>(state.range(0)));
    std::string text;
    rqf::base64Encode(text, bytes.data(), bytes.size());
    // EVP_DecodeBlock counts padding as zero bytes: 1024 bytes make 1368 characters, which decode
    // to 1026.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    for (auto _ : state) {
        int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SecureStringRoundTrip(benchmark::State& state) {
    const std::string text = Bytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Both objects live for one pass, so their construction and destruction are timed too.
        rqf::SecureString secure(text);
        rqf::PlainTextBuffer plain;
        secure.GetPlainText(plain);
        benchmark::DoNotOptimize(plain.CStr());
    }
}

void BM_EvpAesRoundTrip(benchmark::State& state) {
    const std::string text = Bytes(static_cast<size_t>(state.range(0)));
    const std::string key = Bytes(32), iv = Bytes(16);
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    // CBC padding adds 1 to 16 bytes, and decryption may need a block beyond its input: 16 bytes
    // encrypt to 32, and 32 + 16 = 48.
    std::vector<unsigned char> cipher(text.size() + 32), plain(text.size() + 32);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n1 = 0, n2 = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v);
        EVP_EncryptUpdate(ctx, cipher.data(), &n1, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
        EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2);
        // Saved before decryption reuses n1 and n2; 16 bytes of text give 16 + 16 = 32.
        const int cipherLength = n1 + n2;
        EVP_CIPHER_CTX_reset(ctx);
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, v);
        EVP_DecryptUpdate(ctx, plain.data(), &n1, cipher.data(), cipherLength);
        // The update holds back the last block until its padding can be checked here; for 16 bytes
        // of text this adds none.
        EVP_DecryptFinal_ex(ctx, plain.data() + n1, &n2);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(plain.data());
    }
}

}  // namespace

// Neither size divides by three, so the encoded text ends in padding.
BENCHMARK(BM_Base64Encode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_EvpEncodeBlock)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Base64Decode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_EvpDecodeBlock)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_SecureStringRoundTrip)->Arg(16)->Arg(1 << 10);
BENCHMARK(BM_EvpAesRoundTrip)->Arg(16)->Arg(1 << 10);
