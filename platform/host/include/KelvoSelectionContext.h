// The host's description of the current selection, handed between host and plug-in by shared pointer.
// Both sides build and read it in memory, so its layout and ownership rules bind both.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <atlcomcli.h>
#include <comdef.h>

// Orders keys as VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_LT: case-sensitive.
struct KelvoBstrLess {
    bool operator()(const ATL::CComBSTR& a, const ATL::CComBSTR& b) const;
};

typedef std::map<ATL::CComBSTR, ATL::CComBSTR, KelvoBstrLess> KelvoBstrMap;

// One selected entry (a contact: first text the display name, third the contact address, fourth the e-mail).
struct KelvoSelectionContextItem {
    KelvoSelectionContextItem();
    ~KelvoSelectionContextItem();
    KelvoSelectionContextItem(const KelvoSelectionContextItem&) = delete;
    KelvoSelectionContextItem& operator=(const KelvoSelectionContextItem&) = delete;

    // Frees the third text and stores a copy of the value.
    void SetField3(const std::u16string& value);

    BSTR field1 = nullptr;
    BSTR field2 = nullptr;
    BSTR field3 = nullptr;
    BSTR field4 = nullptr;
    BSTR field5 = nullptr;
    BSTR field6 = nullptr;
    BSTR field7 = nullptr;
    BSTR field8 = nullptr;
    KelvoBstrMap textProperties;
    std::map<ATL::CComBSTR, std::shared_ptr<void>, KelvoBstrLess> objectProperties;
    std::shared_ptr<void> object1;
    std::shared_ptr<void> object2;
};

struct KelvoSelectionContextStruct {
    KelvoSelectionContextStruct();
    // Deletes every listed item (nulls skipped), then the current item.
    ~KelvoSelectionContextStruct();
    KelvoSelectionContextStruct(const KelvoSelectionContextStruct&) = delete;
    KelvoSelectionContextStruct& operator=(const KelvoSelectionContextStruct&) = delete;

    // The stored value itself (not a copy), or null.
    BSTR GetProperty(BSTR key);
    // Stores a copy under the selected-meeting key "{39241FB6-D8B4-476D-9C44-911970C76113}" (null for null).
    void SetMeetingEventId(LPCWSTR eventId);

    KelvoBstrMap properties;
    std::vector<KelvoSelectionContextItem*> items;
    KelvoSelectionContextItem* current = nullptr;
    bool flag = false;
};

// Inline, so that host and plug-in each build the same code for the one shared layout.

inline bool KelvoBstrLess::operator()(const ATL::CComBSTR& a, const ATL::CComBSTR& b) const {
    return VarBstrCmp(a.m_str, b.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}

inline KelvoSelectionContextItem::KelvoSelectionContextItem() = default;

inline KelvoSelectionContextItem::~KelvoSelectionContextItem() {
    for (BSTR* field : {&field1, &field2, &field3, &field4, &field5, &field6, &field7, &field8}) {
        SysFreeString(*field);
        *field = nullptr;
    }
    textProperties.clear();
    objectProperties.clear();
    object1.reset();
    object2.reset();
}

inline void KelvoSelectionContextItem::SetField3(const std::u16string& value) {
    SysFreeString(field3);
    field3 = SysAllocString(value.c_str());
}

inline KelvoSelectionContextStruct::KelvoSelectionContextStruct() : current(new KelvoSelectionContextItem()) {}

inline KelvoSelectionContextStruct::~KelvoSelectionContextStruct() {
    for (KelvoSelectionContextItem* item : items)
        if (item)
            delete item;
    delete current;
    current = nullptr;
    items.clear();
    properties.clear();
}

inline BSTR KelvoSelectionContextStruct::GetProperty(BSTR key) {
    if (properties.empty())
        return nullptr;
    ATL::CComBSTR probe;
    if (key) {
        probe.m_str = SysAllocStringLen(key, SysStringLen(key));
        if (!probe.m_str)
            _com_issue_error(E_OUTOFMEMORY);
    }
    auto it = properties.lower_bound(probe);
    if (it == properties.end() || properties.key_comp()(probe, it->first))
        return nullptr;
    return it->second.m_str;
}

inline void KelvoSelectionContextStruct::SetMeetingEventId(LPCWSTR eventId) {
    static const OLECHAR kKey[] = u"{39241FB6-D8B4-476D-9C44-911970C76113}";
    ATL::CComBSTR key(kKey);
    if (!key.m_str)
        _com_issue_error(E_OUTOFMEMORY);
    auto it = properties.find(key);
    if (it == properties.end())
        it = properties.emplace(std::move(key), ATL::CComBSTR()).first;
    if (it->second.m_str == eventId)
        return;
    BSTR copy = nullptr;
    if (eventId) {
        copy = SysAllocString(eventId);
        if (!copy)
            _com_issue_error(E_OUTOFMEMORY);
    }
    SysFreeString(it->second.m_str);
    it->second.m_str = copy;
}
