// Secret texts kept encrypted in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "SecureString.h"
#include "kelvoutils/StringUtils.h"

namespace {

// Checks that SecureString returns the text it was built from, draws a new vector for each
// encryption and shares its data between copies, and that the wipe functions zero memory. Plain()
// decrypts into a PlainTextBuffer and copies by length, so embedded nulls survive the comparison.
// The tests that compare vectors or cipher texts reach the stored data by casting a SecureString
// to a shared_ptr, which works only while that pointer is the class's sole content.
std::string Plain(const rqf::SecureString& s) {
    rqf::PlainTextBuffer buffer;
    s.GetPlainText(buffer);
    return std::string(buffer.CStr(), buffer.Length());
}

TEST(SecureString, RoundTripsTexts) {
    // Lengths 15, 16 and 17 lie around the 16-byte block boundary, where padding changes, and 5000
    // spans many blocks. The text with a null inside comes back whole only if lengths are carried
    // along.
    const std::string texts[] = {"x", "p@ssw0rd", std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'),
                                 std::string(5000, 'z'), std::string("a\0b", 3), "\xC3\xA9t\xC3\xA9"};
    for (const auto& text : texts) {
        rqf::SecureString s(text);
        EXPECT_FALSE(s.IsEmpty());
        EXPECT_EQ(Plain(s), text);
        rqf::SecureString counted(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(Plain(counted), text);
    }
}

TEST(SecureString, EmptyAndNullTexts) {
    // A null pointer with a length of 5 and a real pointer with a length of 0 both count as empty.
    for (const rqf::SecureString& s : {rqf::SecureString(), rqf::SecureString(std::string()),
                                       rqf::SecureString(nullptr, 5), rqf::SecureString("abc", 0)}) {
        EXPECT_TRUE(s.IsEmpty());
        rqf::PlainTextBuffer buffer;
        s.GetPlainText(buffer);
        EXPECT_STREQ(buffer.CStr(), "");
        EXPECT_EQ(buffer.Length(), 0u);
    }
}

TEST(SecureString, FailedEncryptionLeavesItEmpty) {
    // A negative length cannot be encrypted.
    rqf::SecureString s("abc", -1);
    EXPECT_TRUE(s.IsEmpty());
    rqf::PlainTextBuffer buffer;
    // Allocated with new[] because the buffer takes over the array.
    char* previous = new char[4];
    std::memcpy(previous, "old", 4);
    ASSERT_TRUE(buffer.Assign(previous, 3));
    s.GetPlainText(buffer);
    // An empty SecureString leaves the buffer as it was instead of clearing it.
    EXPECT_STREQ(buffer.CStr(), "old");
}

TEST(SecureString, FreshVectorPerEncryptionAndSharedCopies) {
    rqf::SecureString a("same text");
    rqf::SecureString b("same text");
    EXPECT_EQ(Plain(a), Plain(b));

    rqf::SecureString copy;
    {
        rqf::SecureString original("host key 1234");
        // The copy must keep the encrypted data alive after original is destroyed at the end of
        // this block.
        copy = original;
        rqf::SecureString second(original);
        EXPECT_EQ(Plain(second), "host key 1234");
    }
    EXPECT_EQ(Plain(copy), "host key 1234");
}

TEST(SecureString, TwoEncryptionsOfOneTextDiffer) {
    // Telling the cipher texts apart needs the stored data: read it through the same library's layout.
    rqf::SecureString a("same text");
    rqf::SecureString b("same text");
    // Stops the build if the class grows beyond the single pointer that the casts below rely on.
    static_assert(sizeof(rqf::SecureString) == sizeof(std::shared_ptr<rqf::SecureStringData>));
    const auto& da = *reinterpret_cast<const std::shared_ptr<rqf::SecureStringData>*>(&a);
    const auto& db = *reinterpret_cast<const std::shared_ptr<rqf::SecureStringData>*>(&b);
    ASSERT_EQ(da->iv.Length(), 16u);
    // The 9 characters of the text are padded to one full block of 16.
    ASSERT_EQ(da->cipherText.Length(), 16u);
    ASSERT_EQ(db->cipherText.Length(), 16u);
    EXPECT_NE(std::memcmp(da->iv.Data(), db->iv.Data(), 16), 0);
    EXPECT_NE(std::memcmp(da->cipherText.Data(), db->cipherText.Data(), 16), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(da->cipherText.Data()), 9).find("same"), std::string::npos);
}

TEST(SecureString, ForkedChildDrawsItsOwnVectors) {
    // Parent and child go on from the same point of the parent's random pool unless the child draws afresh.
    const auto ivOf = [](const rqf::SecureString& s) {
        const auto& data = *reinterpret_cast<const std::shared_ptr<rqf::SecureStringData>*>(&s);
        return std::string(reinterpret_cast<const char*>(data->iv.Data()), data->iv.Length());
    };
    // Encrypting once before fork() fills the pool, so the child starts with a copy of the
    // parent's unused random bytes.
    rqf::SecureString before("fills the pool");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string iv = ivOf(rqf::SecureString("secret"));
        // _exit() ends the child without running the exit handlers or flushing the output buffers
        // inherited from the parent. The exit status tells the parent whether all of the vector
        // was written.
        _exit(write(fds[1], iv.data(), iv.size()) == static_cast<ssize_t>(iv.size()) ? 0 : 1);
    }
    // With the parent's write end closed, read() sees end of file instead of blocking if the child
    // ends without writing.
    close(fds[1]);
    const std::string mine = ivOf(rqf::SecureString("secret"));
    std::string theirs(16, '\0');
    EXPECT_EQ(read(fds[0], theirs.data(), theirs.size()), 16);
    close(fds[0]);
    int status = 0;
    // Waiting collects the child, so no zombie process remains, and gives the status checked next.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(mine.size(), 16u);
    EXPECT_NE(mine, theirs);
}

TEST(PlainTextBuffer, AssignTakesOwnershipOrHoldsNothing) {
    rqf::PlainTextBuffer buffer;
    EXPECT_STREQ(buffer.CStr(), "");
    char* text = new char[3]{'h', 'i', '\0'};
    EXPECT_TRUE(buffer.Assign(text, 2));
    EXPECT_STREQ(buffer.CStr(), "hi");
    char* ignored = new char[1]{'\0'};
    // A length of 0 is refused, and the "hi" held before is dropped as well.
    EXPECT_FALSE(buffer.Assign(ignored, 0));
    EXPECT_STREQ(buffer.CStr(), "");
    EXPECT_EQ(buffer.Length(), 0u);
    EXPECT_FALSE(buffer.Assign(nullptr, 4));
}

TEST(SecureWipes, ZeroTheCharactersBeforeEmptying) {
    // Both functions must meet the same contract, so one body runs for each through a function
    // pointer.
    for (auto clear : {&SecureClearString, &kelvoutils::secureEraseString}) {
        std::string secret = "a long enough secret to live on the heap";
        // Taken before the wipe, since the address and length of the old characters are needed
        // once the string is empty.
        char* bytes = secret.data();
        const size_t n = secret.size();
        clear(secret);
        EXPECT_TRUE(secret.empty());
        // The string keeps its heap block after clear(), so its former characters are still ours to read.
        EXPECT_EQ(std::string(bytes, n), std::string(n, '\0'));
    }
    unsigned char raw[4] = {1, 2, 3, 4};
    SecureZeroBytes(raw, sizeof raw);
    // The OR of the four bytes is 0 only if each of them is 0.
    EXPECT_EQ(raw[0] | raw[1] | raw[2] | raw[3], 0);
}

}  // namespace
