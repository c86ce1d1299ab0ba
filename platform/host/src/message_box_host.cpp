/*
 * Records each message box request instead of showing a window: showMessageBox() copies the
 * arguments into m_shown, traces the kind and heading, and returns S_OK at once. The strings are
 * copied out of their BSTRs, so a record doesn't depend on the caller's memory.
 */
#include "host/MessageBoxHost.h"

#include "win32/bstr.h"

namespace host {

namespace {
// A null BSTR counts as an empty string. SysStringLen gives the stored length, so embedded zeros
// are kept.
std::u16string Text(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
}  // namespace

MessageBoxHost::MessageBoxHost() : HostObject<IKelvoMessageBox>(IID_IKelvoMessageBox) {}

HRESULT MessageBoxHost::showMessageBox(LONG value1, LONG value2, KelvoMessageBoxStruct message, LONG value3,
                                       int* result, LONG value4) {
    ShownMessageBox box;
    box.value1 = value1;
    box.value2 = value2;
    box.title = Text(message.title);
    box.heading = Text(message.heading);
    box.text = Text(message.text);
    box.hasFourth = message.fourth != nullptr;
    box.flag = message.flag;
    box.kind = message.kind;
    box.trailing1 = message.value1;
    box.trailing2 = message.value2;
    box.value3 = value3;
    box.resultIn = result ? *result : 0;
    box.value4 = value4;
    m_shown.push_back(box);
    trace("message box: kind " + std::to_string(box.kind) + ", \"" + Narrow(box.heading) + "\"");
    // Without a prepared answer the caller's value stays in place. resultIn was read earlier, so
    // the record holds what came in.
    if (result && m_hasAnswer) *result = m_answer;
    return S_OK;
}

}  // namespace host
