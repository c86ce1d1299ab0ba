// Base64 text of bytes and the checked decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64.h"

namespace {

// Checks Base64 encoding and decoding with fixed vectors, malformed texts, round trips and the
// URL-safe alphabet. Encode() starts from a non-empty string, so old contents that survived the
// call would show up in the result. The decoder instead appends to its vector, so tests pass a
// fresh or cleared one unless appending is the point. It answers 0 for success, -1 for empty text
// and -2 for malformed text.
std::string Encode(const std::string& bytes) {
    std::string out = "stale";
    return rqf::base64Encode(out, bytes.data(), bytes.size());
}

TEST(Base64, EncodesWithPadding) {
    // FB FF 00 splits into the 6-bit values 62, 63, 60 and 0, giving "+/8A", so both characters
    // that the URL-safe alphabet replaces are covered.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
        {"ab", "YWI="},   {"a", "YQ=="},         {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& [bytes, text] : vectors)
        EXPECT_EQ(Encode(bytes), text);
    std::string out = "stale";
    // A null source gives empty text even when the length says 3.
    EXPECT_EQ(rqf::base64Encode(out, nullptr, 3), "");
}

TEST(Base64, DecodesAndRejects) {
    struct Case {
        std::string text;
        int result;
        std::string bytes;
    } cases[] = {
        {"YWI=", 0, "ab"},
        {"YWJj", 0, "abc"},
        {"YQ==", 0, "a"},
        {"Zm9vYmFy", 0, "foobar"},
        {"+/8A", 0, std::string("\xFB\xFF\x00", 3)},
        {"YWJj==", 0, "abc"},           // surplus padding is dropped
        {"YQ==\r\n", 0, "a"},
        {"YWJj\r\nYWJj\r\nYQ==", 0, "abcabca"},
        {"YWJjYWJj\r\nYQ==", 0, "abcabca"},  // a shorter last line
        {"", -1, ""},
        {"YWI", -2, ""},                // missing padding
        {"YQ==YQ==", -2, ""},           // data after the padding
        {"YQ=x", -2, ""},
        {"YWJj\r\nYWJjYQ==", -2, ""},   // second line longer than the first
        {"Y", -2, ""},                  // length rule
        {"YWJjY", -2, ""},
        {"YW!j", -2, ""},               // not in the alphabet
        {"YW\nj", -2, ""},              // a bare LF is no line break
        {"YQ-_", -2, ""},               // URL-safe characters are not standard
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(rqf::base64Decode(c.text, out), c.result) << c.text;
        // A rejected text must add no bytes, so the failing cases expect an empty vector.
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

TEST(Base64, DecodeAppendsAndLeavesEarlierBytesOnFailure) {
    std::vector<unsigned char> out = {'>'};
    EXPECT_EQ(rqf::base64Decode("YWJj", out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), ">abc");
    // The bad character sits in the second group, after the first group was decoded.
    EXPECT_EQ(rqf::base64Decode("YWJjYW!j", out), -2);
    // The abc decoded from the first group must be taken back, leaving just what the earlier call
    // stored.
    EXPECT_EQ(std::string(out.begin(), out.end()), ">abc");
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // The lengths are 0, 37, 74 and so on up to 222; 37, 74 and 111 leave remainders 1, 2 and 0
    // modulo 3, so two, one and no padding characters all occur.
    for (size_t n = 0; n <= bytes.size(); n += 37) {
        const std::string part = bytes.substr(0, n);
        std::vector<unsigned char> out;
        // The part of length 0 encodes to empty text, which the decoder answers with -1.
        ASSERT_EQ(rqf::base64Decode(Encode(part), out), part.empty() ? -1 : 0);
        EXPECT_EQ(std::string(out.begin(), out.end()), part);
    }
}

TEST(Base64, UrlSafeEncodingWritesEscapedPadding) {
    const rqf::Encoding& url = rqf::Base64urlEncoding::Instance();
    EXPECT_TRUE(url.isPaddingEscaped());
    EXPECT_FALSE(rqf::Base64Encoding::Instance().isPaddingEscaped());
    EXPECT_EQ(url.getDecodeTable()[static_cast<unsigned char>('=')], 0);
    EXPECT_EQ(url.getDecodeTable()[static_cast<unsigned char>('+')], 0xFF);

    std::string text;
    const std::string bytes("\xFB\xFF", 2);
    // FB FF gives the values 62, 63 and 60, written "-_8", and the one padding character follows
    // as %3D.
    EXPECT_EQ(rqf::encode(url, text, bytes.data(), bytes.size()), "-_8%3D");
    std::vector<unsigned char> out;
    EXPECT_EQ(rqf::decode(url, "-_8%3D", out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes);
    out.clear();
    EXPECT_EQ(rqf::decode(url, "YQ%3D%3D", out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "a");
    out.clear();
    // Two characters in the last group need two paddings, so a single %3D is malformed.
    EXPECT_EQ(rqf::decode(url, "YQ%3D", out), -2);
}

}  // namespace
