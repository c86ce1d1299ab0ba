// Keyboard shortcuts the client's keyboard listener offers to plug-ins: a plug-in registers a key with its
// modifiers for one of its windows and is called, through a weak pointer, when the user presses it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "win32/types.h"

#ifndef PLUGINUTILS_API
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

namespace pluginutils {

class IShortcutKeysHandler {
public:
    // window: the window the shortcut was registered for; id: what RegisterShortcutKey answered. true when handled,
    // false lets the key go on to the next shortcut and the focused window.
    virtual bool OnShortcutKeyPressed(HWND window, int id) = 0;

protected:
    ~IShortcutKeysHandler() = default;
};

// Modifier bits, as in an accelerator's flags.
enum : BYTE { kShortcutVirtKey = 0x01, kShortcutShift = 0x04, kShortcutControl = 0x08, kShortcutAlt = 0x10 };

class PLUGINUTILS_API ShortcutKeysListener {
public:
    static ShortcutKeysListener& Instance();

    // The key counts only while the window lives, and with whenVisible only while it is visible; with
    // consume a handled press goes no further. Higher priorities are offered the key first, equal ones in the
    // order they were registered. modifiers: the kShortcut* bits that must be held (Shift, Ctrl, Alt exactly).
    // Answers the shortcut's id (from 1 up), 0 when the window is not a window.
    int RegisterShortcutKey(HWND window, bool whenVisible, bool consume, int priority, BYTE modifiers, BYTE key,
                            std::weak_ptr<IShortcutKeysHandler> handler);
    void UnRegisterShortcutKey(int id);

    // A key going down, as the client's keyboard hook sees it, with Shift, Ctrl and Alt as GetKeyState reports
    // them: the shortcuts of that key and those modifiers are offered it until one consumes it. A handler that is
    // gone is skipped. Answers whether a handler handled it.
    bool KeyDown(BYTE key);
    // The user presses key with the modifiers held (they are held for the press and let go after it).
    bool Press(BYTE modifiers, BYTE key);

    size_t Count() const;

private:
    ShortcutKeysListener() = default;
    struct Shortcut {
        int id;
        HWND window;
        bool whenVisible;
        bool consume;
        int priority;
        BYTE modifiers;
        BYTE key;
        std::weak_ptr<IShortcutKeysHandler> handler;
    };
    mutable std::mutex m_lock;
    std::vector<Shortcut> m_shortcuts;
    int m_nextId = 1;
};

}  // namespace pluginutils
