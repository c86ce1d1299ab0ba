// The host's message box: reached through the runtime by its IID, it keeps every box and answers only what the test
// chose.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "win32/bstr.h"

namespace {

TEST(MessageBoxHost, KeepsEveryBoxAndWritesTheAnswerOnlyWhenOneIsSet) {
    host::Client client;
    // The count is read before the query, so the last check compares against a baseline and
    // assumes no particular number.
    const LONG held = client.messageBox().references();
    void* face = nullptr;
    ASSERT_EQ(client.runtime().QueryInterface(IID_IKelvoMessageBox, &face), S_OK);
    auto* box = static_cast<IKelvoMessageBox*>(face);

    KelvoMessageBoxStruct message;
    message.title = SysAllocString(u"Kelvo");
    message.heading = SysAllocString(u"Heading");
    message.text = SysAllocString(u"Text");
    message.kind = 3;
    // The starting value differs from the answer set later, so an untouched int and a written one
    // can be told apart.
    int answer = 1;
    EXPECT_EQ(box->showMessageBox(0, 0, message, 1, &answer, 1), S_OK);
    EXPECT_EQ(answer, 1) << "no answer set: the int stays";
    client.messageBox().setAnswer(7);
    EXPECT_EQ(box->showMessageBox(0, 0, message, 1, &answer, 0), S_OK);
    EXPECT_EQ(answer, 7);

    ASSERT_EQ(client.messageBox().shown().size(), 2u);
    const host::ShownMessageBox& first = client.messageBox().shown()[0];
    EXPECT_EQ(first.title, u"Kelvo");
    EXPECT_EQ(first.heading, u"Heading");
    EXPECT_EQ(first.text, u"Text");
    EXPECT_EQ(first.kind, 3);
    // resultIn is what the caller's int held on entry, recorded even though no answer was written.
    EXPECT_EQ(first.resultIn, 1);
    EXPECT_EQ(first.value4, 1);
    EXPECT_EQ(client.messageBox().shown()[1].value4, 0);
    // The caller owns the three strings and frees them itself, after the recorded boxes have been
    // compared.
    SysFreeString(message.title);
    SysFreeString(message.heading);
    SysFreeString(message.text);
    box->Release();
    // Once the queried reference is released the count is back at its baseline, so the two
    // recorded boxes hold no reference.
    EXPECT_EQ(client.messageBox().references(), held);
}

}  // namespace
