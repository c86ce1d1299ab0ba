/*
 * Offers key presses to registered shortcut handlers in order of priority. Registration keeps the
 * list sorted; KeyDown copies the entries that match the key and held modifiers, then checks and
 * calls them one by one. The list is guarded by m_lock, which is not held while a handler runs.
 * Press drives the same path with simulated modifier keys.
 */
#include "ShortcutKeysListener.h"

#include <algorithm>

#include <windows.h>

#include "win32/testing.h"

namespace pluginutils {

namespace {

constexpr BYTE kHeldMask = kShortcutShift | kShortcutControl | kShortcutAlt;

BYTE HeldModifiers() {
    BYTE held = 0;
    // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
    // negative.
    if (GetKeyState(VK_SHIFT) < 0) held |= kShortcutShift;
    if (GetKeyState(VK_CONTROL) < 0) held |= kShortcutControl;
    if (GetKeyState(VK_MENU) < 0) held |= kShortcutAlt;
    return held;
}

}  // namespace

ShortcutKeysListener& ShortcutKeysListener::Instance() {
    static auto* listener = new ShortcutKeysListener;  // the client's, alive for the whole process
    return *listener;
}

// Returns the id that UnRegisterShortcutKey takes, or 0 when the window does not exist. The
// handler is held weakly, so registering does not keep it alive.
int ShortcutKeysListener::RegisterShortcutKey(HWND window, bool whenVisible, bool consume, int priority,
                                              BYTE modifiers, BYTE key, std::weak_ptr<IShortcutKeysHandler> handler) {
    if (!IsWindow(window)) return 0;
    std::lock_guard g(m_lock);
    const int id = m_nextId++;
    m_shortcuts.push_back({id, window, whenVisible, consume, priority, modifiers, key, std::move(handler)});
    // Highest priority first; stable, so equal priorities keep their order.
    std::stable_sort(m_shortcuts.begin(), m_shortcuts.end(),
                     [](const Shortcut& a, const Shortcut& b) { return a.priority > b.priority; });
    return id;
}

void ShortcutKeysListener::UnRegisterShortcutKey(int id) {
    std::lock_guard g(m_lock);
    std::erase_if(m_shortcuts, [id](const Shortcut& s) { return s.id == id; });
}

bool ShortcutKeysListener::KeyDown(BYTE key) {
    const BYTE held = HeldModifiers();
    std::vector<Shortcut> matching;
    {
        std::lock_guard g(m_lock);
        for (const Shortcut& s : m_shortcuts) {
            // The modifiers must match exactly: a Ctrl shortcut does not fire while Shift is held
            // as well. Bits outside the mask are ignored on the shortcut's side.
            if (s.key == key && (s.modifiers & kHeldMask) == held) matching.push_back(s);
        }
    }
    // A handler may register or unregister while it is called: the list is walked as it stood, and a shortcut
    // taken away meanwhile is not offered the key.
    bool handled = false;
    for (const Shortcut& s : matching) {
        {
            std::lock_guard g(m_lock);
            if (std::none_of(m_shortcuts.begin(), m_shortcuts.end(), [&](const Shortcut& x) { return x.id == s.id; }))
                continue;
        }
        // Window state is tested at the key press, not at registration, so a shortcut with
        // whenVisible rests while its window is hidden.
        if (!IsWindow(s.window) || (s.whenVisible && !IsWindowVisible(s.window))) continue;
        // The shared pointer keeps the handler alive until its call returns.
        std::shared_ptr<IShortcutKeysHandler> handler = s.handler.lock();
        if (!handler) continue;
        if (handler->OnShortcutKeyPressed(s.window, s.id)) {
            handled = true;
            // Consuming takes effect only when the handler accepted the key. If a consuming
            // shortcut of priority 10 returns false, one of priority 5 is still asked.
            if (s.consume) break;
        }
    }
    return handled;
}

bool ShortcutKeysListener::Press(BYTE modifiers, BYTE key) {
    const std::pair<BYTE, int> keys[] = {{kShortcutShift, VK_SHIFT}, {kShortcutControl, VK_CONTROL},
                                         {kShortcutAlt, VK_MENU}};
    for (const auto& [bit, vk] : keys) {
        // KeyDown reads the modifiers from the key state, so they must be down before it is
        // called.
        if (modifiers & bit) win32::SetKeyState(vk, true);
    }
    const bool handled = KeyDown(key);
    for (const auto& [bit, vk] : keys) {
        if (modifiers & bit) win32::SetKeyState(vk, false);
    }
    return handled;
}

size_t ShortcutKeysListener::Count() const {
    // Entries whose handler or window is gone still count until they are unregistered.
    std::lock_guard g(m_lock);
    return m_shortcuts.size();
}

}  // namespace pluginutils
