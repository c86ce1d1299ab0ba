/*
 * Gives out icon handles that are numbers from a counter; no image is loaded. A request first
 * checks its arguments and the module's resources, then looks up or makes the handle under the
 * lock. The two maps hold the same pairs in opposite directions and are filled together, which
 * lets Describe trace a handle back.
 */
#include "IconsUtils.h"

#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include <windows.h>

namespace pluginresources {

namespace {

using Key = std::tuple<HMODULE, int, int>;

struct Icons {
    std::mutex lock;
    std::map<Key, HICON> made;
    std::map<HICON, Key> byHandle;
    std::set<int> failing;
    uintptr_t next = 0x1C000010;
};

Icons& I() {
    static auto* icons = new Icons;  // handles stay valid for the life of the process
    return *icons;
}

}  // namespace

HICON IconsUtils::GetResourceIcon(HMODULE module, int resourceId, int size) {
    if (!module || resourceId <= 0 || (size != 0 && size != 1)) return nullptr;
    if (!FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_GROUP_ICON) &&
        !FindResourceW(module, MAKEINTRESOURCEW(resourceId), RT_ICON))
        return nullptr;
    std::lock_guard g(I().lock);
    // Tested before the lookup, so a failing size also hides handles already made; they return
    // unchanged once it loads again.
    if (I().failing.count(size)) return nullptr;
    const Key key{module, resourceId, size};
    auto it = I().made.find(key);
    if (it != I().made.end()) return it->second;
    // The counter moves first, so the first handle is 0x1C000020 and the next 0x1C000030.
    HICON icon = reinterpret_cast<HICON>(I().next += 0x10);
    I().made[key] = icon;
    I().byHandle[icon] = key;
    return icon;
}

void IconsUtils::FailSize(int size, bool fail) {
    std::lock_guard g(I().lock);
    if (fail) I().failing.insert(size);
    else I().failing.erase(size);
}

bool IconsUtils::Describe(HICON icon, HMODULE* module, int* resourceId, int* size) {
    std::lock_guard g(I().lock);
    auto it = I().byHandle.find(icon);
    if (it == I().byHandle.end()) return false;
    if (module) *module = std::get<0>(it->second);
    if (resourceId) *resourceId = std::get<1>(it->second);
    if (size) *size = std::get<2>(it->second);
    return true;
}

}  // namespace pluginresources
