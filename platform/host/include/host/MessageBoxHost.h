// The host's message box: records every box a plug-in asks it to show and answers what the test chose.
#pragma once

#include <string>
#include <vector>

#include "host/HostObjects.h"

namespace host {

struct HOST_API ShownMessageBox {
    LONG value1 = 0;
    LONG value2 = 0;
    std::u16string title;
    std::u16string heading;
    std::u16string text;
    bool hasFourth = false;
    bool flag = false;
    int kind = 0;  // 1 warning, 2 success, 3 failure
    int trailing1 = 0;
    int trailing2 = 0;
    LONG value3 = 0;
    int resultIn = 0;  // what the caller's int held
    LONG value4 = 0;
};

class HOST_API MessageBoxHost final : public HostObject<IKelvoMessageBox> {
public:
    MessageBoxHost();
    HRESULT showMessageBox(LONG value1, LONG value2, KelvoMessageBoxStruct message, LONG value3, int* result,
                           LONG value4) override;

    const std::vector<ShownMessageBox>& shown() const { return m_shown; }
    // Written to the caller's int when a box closes (the button the user pressed); the int is left alone unset.
    void setAnswer(int answer) {
        m_answer = answer;
        m_hasAnswer = true;
    }

private:
    std::vector<ShownMessageBox> m_shown;
    int m_answer = 0;
    bool m_hasAnswer = false;
};

}  // namespace host
