// Application module of the window-class library.
#pragma once

#include "atlbase.h"

namespace WTL {

class CAppModule : public ATL::CComModule {
public:
    HRESULT Init(ATL::_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libId = nullptr) {
        return ATL::CComModule::Init(objectMap, instance, libId);
    }
    void Term() { ATL::CComModule::Term(); }
};

}  // namespace WTL
