/*
 * Hands out raw object pointers by name; each name asked for is logged in m_asked, found or not,
 * and setting null removes the entry.
 */
#include "host/ServiceLocator.h"

#include "utf.h"

namespace host {

void* ServiceLocator::GetObject(BSTR name) {
    std::u16string n = utf::fromWide(name);
    m_asked.push_back(n);
    auto it = m_objects.find(n);
    return it == m_objects.end() ? nullptr : it->second;
}

void ServiceLocator::set(std::u16string name, void* object) {
    if (object)
        m_objects[std::move(name)] = object;
    else
        m_objects.erase(name);
}

}  // namespace host
