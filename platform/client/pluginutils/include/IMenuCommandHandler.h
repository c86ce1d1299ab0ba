// The menu host's callbacks while one of its pop-up menus is showing; implemented by the menu's owner.
#pragma once

#include <memory>
#include <string>

#include "win32/types.h"
#include "KelvoSelectionContext.h"

class IMenuCommandHandler {
public:
    virtual void OnMenuReserved1(LONG value1, LONG value2) = 0;
    virtual void OnMenuShowing(LONG menuId, std::u16string menuName,
                               std::shared_ptr<KelvoSelectionContextStruct> context) = 0;
    virtual void OnMenuClosed(LONG menuId, LONG value) = 0;
    virtual void OnMenuReserved2(LONG value) = 0;

protected:
    ~IMenuCommandHandler() = default;
};
