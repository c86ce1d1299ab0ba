// The sign-on library's answer on arbitrary text: the user name, the ticket and the time to live it gives are
// what stood between their tags, and a time to live is the number its value spells (0 without a digit).
// fuzz-sources: plugin/MeetingAccount/QVSSOProxy.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QVSSOProxy.h"
#include "kelvoutils/StringUtils.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void RequireTagged(const std::u16string& text, const std::u16string& tag, const std::u16string& value) {
    if (value.empty())
        return;
    Require(text.find(u"<" + tag + u">" + value + u"</" + tag + u">") != std::u16string::npos);
    Require(value.find(u"</" + tag + u">") == std::u16string::npos);
}

// A value of nothing but up to nine digits, as a number; -1 for any other value.
long PlainNumber(const std::u16string& value) {
    if (value.empty() || value.size() > 9)
        return -1;
    long n = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

bool HasDigit(const std::u16string& value) {
    for (char16_t c : value)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The library answers in wide text: the input's bytes taken two at a time.
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const size_t nul = text.find(u'\0');  // the library's text ends at its first zero
    if (nul != std::u16string::npos)
        text.resize(nul);

    SSOAnswer answer;
    ReadSSOAnswer(text, answer);

    const std::u16string user = ExtractTagValue(text, u"username");
    const std::u16string ticket = ExtractTagValue(text, u"ticket");
    const std::u16string ttl = ExtractTagValue(text, u"timetolive");
    RequireTagged(text, u"username", user);
    RequireTagged(text, u"ticket", ticket);
    RequireTagged(text, u"timetolive", ttl);
    Require(answer.userName == kelvoutils::toString(user));
    Require(answer.ticket == kelvoutils::toString(ticket));
    Require(user.empty() == answer.userName.empty());
    Require(ticket.empty() == answer.ticket.empty());
    if (PlainNumber(ttl) >= 0)
        Require(answer.timeToLive == static_cast<unsigned long>(PlainNumber(ttl)));
    if (!HasDigit(ttl))
        Require(answer.timeToLive == 0);
    return 0;
}
