// Module resources: look-up by string and integer ids, string tables in both LoadStringW modes, cursors.
#include <windows.h>

#include <win32/testing.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// As a string literal this has a terminating zero that is not part of the resource, hence the "-
// 1" where its size is given; the picture below has none.
const unsigned char kLayout[] = "<Window/>";
const unsigned char kPicture[] = {0x89, 'P', 'N', 'G'};
// One entry a line, id and text parted by a tab. It also holds what the reader must pass over
// (comments, a blank line, a line without a tab), escapes written as two characters, an empty text
// and a CRLF ending.
const char kStrings[] =
    "# id<TAB>text\n"
    "101\tJoin\n"
    "102\tR\xc3\xa9union \xe2\x80\x94 now\n"
    "103\tline one\\nline two\\tand a \\\\ backslash\n"
    "# 104\tcommented out\n"
    "\n"
    "not a line\n"
    "105\t\n"
    "106\tlast\r\n";

// A made-up handle: no library is loaded there, and it serves only as the same value in
// registration and look-up.
HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7a000000)); }

class Win32Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so that the table and its pointers are still valid after SetUp returns.
        static const W32EmbeddedResource entries[] = {
            {"XML", "TKLRES.XML", kLayout, sizeof(kLayout) - 1},
            {"TKLPIC", "#301", kPicture, sizeof(kPicture)},
            {"#10", "#7", kLayout, 3},
            {"STRINGTABLE", "#1", reinterpret_cast<const unsigned char*>(kStrings), sizeof(kStrings) - 1},
            {nullptr, nullptr, nullptr, 0}};
        // The count of 4 leaves out the closing row of nulls.
        W32RegisterModuleResources(Module(), entries, 4);
    }
    void TearDown() override { W32UnregisterModuleResources(Module()); }
};

TEST_F(Win32Resources, FoundByStringOrIntegerNamesAndTypes) {
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        const unsigned char* data;
        DWORD size;
    };
    // A number and its "#" spelling name the same entry, and RT_RCDATA is type 10, so it finds
    // "#10". That entry's size of 3 tells it from the XML entry with the same data.
    const Case cases[] = {
        {u"TKLRES.XML", u"XML", kLayout, sizeof(kLayout) - 1},
        {u"tklres.xml", u"xml", kLayout, sizeof(kLayout) - 1},  // names ignore case
        {MAKEINTRESOURCEW(301), u"TKLPIC", kPicture, sizeof(kPicture)},
        {u"#301", u"TKLPIC", kPicture, sizeof(kPicture)},
        {MAKEINTRESOURCEW(7), RT_RCDATA, kLayout, 3},
    };
    for (const Case& c : cases) {
        HRSRC r = FindResourceW(Module(), c.name, c.type);
        ASSERT_NE(r, nullptr);
        HGLOBAL g = LoadResource(Module(), r);
        ASSERT_NE(g, nullptr);
        // Equal pointers, not just equal bytes: the registered data is handed out without a copy.
        EXPECT_EQ(LockResource(g), static_cast<const void*>(c.data));
        EXPECT_EQ(SizeofResource(Module(), r), c.size);
    }
    // The error tells the two misses apart: here the type exists but not the name, below the type
    // itself is unknown.
    EXPECT_EQ(FindResourceW(Module(), MAKEINTRESOURCEW(302), u"TKLPIC"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(Module(), u"TKLRES.XML", u"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, u"TKLRES.XML", u"XML"), nullptr);  // the executable has none of them

    // TearDown will unregister once more, so removing a module twice has to be accepted.
    W32UnregisterModuleResources(Module());
    EXPECT_EQ(FindResourceW(Module(), u"TKLRES.XML", u"XML"), nullptr);
}

TEST_F(Win32Resources, LoadStringCopiesWithTruncation) {
    WCHAR buf[64];
    EXPECT_EQ(LoadStringW(Module(), 101, buf, 64), 4);
    EXPECT_EQ(std::u16string(buf), u"Join");
    // The length counts UTF-16 units, not the bytes of the table: the 16 UTF-8 bytes become 13.
    EXPECT_EQ(LoadStringW(Module(), 102, buf, 64), 13);
    EXPECT_EQ(std::u16string(buf), u"R\u00e9union \u2014 now");
    LoadStringW(Module(), 103, buf, 64);
    EXPECT_EQ(std::u16string(buf), u"line one\nline two\tand a \\ backslash");
    EXPECT_EQ(LoadStringW(Module(), 106, buf, 64), 4);  // CRLF files read the same

    WCHAR small[4];
    // Four slots hold three characters and the terminator, and the result counts the characters
    // only.
    EXPECT_EQ(LoadStringW(Module(), 102, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"R\u00e9u");

    struct Missing {
        UINT id;
    };
    // Commented out, empty and absent ids look the same to the caller: the result is 0 and the
    // buffer is made an empty string, which the 'x' put there first makes visible.
    for (Missing m : {Missing{104}, Missing{105}, Missing{999}}) {
        buf[0] = u'x';
        EXPECT_EQ(LoadStringW(Module(), m.id, buf, 64), 0) << m.id;
        EXPECT_EQ(buf[0], 0) << m.id;
    }
    EXPECT_EQ(LoadStringW(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7b000000)), 101, buf, 64), 0);
}

TEST_F(Win32Resources, LoadStringWithoutBufferGivesAReadOnlyPointer) {
    LPCWSTR text = nullptr;
    // With a size of 0 the buffer argument is taken as the address of a pointer, which receives
    // the text's location. The text is read by its returned length, without relying on a
    // terminator.
    int n = LoadStringW(Module(), 102, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(n, 13);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, static_cast<size_t>(n)), u"R\u00e9union \u2014 now");
    EXPECT_EQ(LoadStringW(Module(), 999, reinterpret_cast<LPWSTR>(&text), 0), 0);
}

TEST(Win32Cursors, StandardCursorsAndSetCursor) {
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
    // The result is ignored because it is whatever cursor was set before; only the next call has a
    // known predecessor.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(win32::CurrentCursorId(), 32649);
}

}  // namespace
