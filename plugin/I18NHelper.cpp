/*
 * Passes string-table lookups on to CTklApp through one shared object, created on the first
 * GetInstance call.
 */
#include "I18NHelper.h"

#include "tkl/TklApp.h"

CI18NHelper* CI18NHelper::GetInstance() {
    static CI18NHelper* const instance = new CI18NHelper();  // kept until the process ends
    return instance;
}

std::u16string CI18NHelper::GetString(HINSTANCE module, UINT id) { return QZ::CTklApp::LoadStringW(module, id); }
