// The window library's application object: layouts, localized strings and pictures of a module.
#pragma once

#include <string>

#include "tkl/TklDefs.h"

namespace QZ {

// A picture of the layout resource. Complex pictures carry one frame per state
// (0 normal, 1 pressed, 2 hover, 3 disabled, 4 focus); a plain picture draws its one frame for every state.
class TKL_API ITklPic {
public:
    virtual ~ITklPic() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetStateCount() const = 0;
    // Draws the frame of the state into the rectangle (recorded on the DC with the picture's id and file).
    virtual void Draw(HDC hdc, const RECT& rc, int state = 0) const = 0;
    virtual int GetId() const = 0;
    // Resource name of the frame drawn for the state ("" when the picture has no file of its own).
    virtual std::u16string GetFile(int state = 0) const = 0;
};

class TKL_API CTklApp {
public:
    static HRESULT Init(HINSTANCE reserved);
    static void SetUseSystemFrame(BOOL use);
    // Drops every loaded layout and string set; a second call does nothing.
    static void Term();

    // layoutName set: loads the layout resource of that name (resource type "TKLXML").
    // layoutName null: loads the localized strings "TKLRES_" + language (same type). FALSE when missing or unreadable.
    static BOOL LoadXml(HINSTANCE module, LPCWSTR layoutName, LPCWSTR language, DWORD flags, void* reserved);
    static void UnLoadXml(HINSTANCE module);

    // The text of the id in the loaded language, else the module's string table; "" for an unknown id.
    static std::u16string LoadStringW(HINSTANCE module, UINT id);

    // A picture of the loaded layouts (not owned), or null.
    static ITklPic* GetPic(int pictureId);

    static bool IsInitialized();
    static bool UsesSystemFrame();
};

}  // namespace QZ
