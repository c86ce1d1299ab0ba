// A small layout module for the plug-in's window templates, and test dialogs and views built on them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "MeetingPluginDialog.h"
#include "MeetingPluginDlgMgr.h"
#include "TklWindowImpl.h"
#include "tkl/TklApp.h"
#include "win32/testing.h"

namespace wintest {

// A fixed number stands in for a loaded module's handle. Registration, LoadXml and CreateDlg must
// all be given this same value, since the layouts are looked up by it.
inline HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e590000)); }

inline const char kLayout[] = R"(<?xml version="1.0"?>
<tklres>
  <layout id="300" size="300,100" style="popup">
    <element kind="button" id="301" rect="10,10,80,30" text="Close"/>
  </layout>
  <layout id="400" size="400,300" style="child">
    <element kind="window" id="401" rect="0,0,200,100">
      <element kind="static" id="402" rect="0,0,50,20"/>
    </element>
  </layout>
</tklres>
)";

inline void Load() {
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(kLayout), sizeof(kLayout) - 1}};
    // The resource has to be registered before LoadXml asks for it by module and name. The table
    // is static, so the pointer handed over stays valid after Load returns.
    W32RegisterModuleResources(Module(), entries, 1);
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(Module(), u"TKLRES.XML", nullptr, 0, nullptr);
}

// What happened to test dialogs, kept outside them since they delete themselves.
struct Journal {
    std::vector<std::string> events;
    int alive = 0;
};
// One journal serves the whole test program, so a test must reset it first. A dialog left over
// from an earlier test would take alive below zero when it goes.
inline Journal& Log() {
    static Journal journal;
    return journal;
}

// A registered dialog kind as the controllers make them.
class CTestDlg : public CMeetingPluginDialog<CTestDlg> {
public:
    CTestDlg(int type, std::string name, bool stacked) : m_type(type), m_name(std::move(name)), m_stacked(stacked) {
        ++Log().alive;
    }
    ~CTestDlg() override {
        --Log().alive;
        Log().events.push_back("deleted " + m_name);
    }
    int GetType() override { return m_type; }
    std::string GetName() override { return m_name; }
    void OnUIUpdate(const std::string& name) override { Log().events.push_back("update " + name); }
    bool IsStacked() override { return m_stacked; }
    void OnDpiChanged(int newDpi, int oldDpi) override {
        Log().events.push_back("dpi " + std::to_string(newDpi) + " " + std::to_string(oldDpi));
    }

    // The handlers that set handled to FALSE only write to the journal; the message then goes on
    // to the template through the chain entry, which must stay last.
    BEGIN_MSG_MAP(CTestDlg)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroyMsg)
        MESSAGE_HANDLER(WM_NCDESTROY, OnNcDestroy)
        MESSAGE_HANDLER(WM_DPICHANGED, OnDpi)
        COMMAND_ID_HANDLER(301, OnCloseButton)
        CHAIN_MSG_MAP(CMeetingPluginDialog<CTestDlg>)
    END_MSG_MAP()

    // A registered dialog made as the creators do: count 1, window, show, register. Null when creation failed.
    static QZ::CRefWindow<CTestDlg>* Open(int type, const std::string& name, bool stacked = false, int layout = 300) {
        // The count is set to 1 by hand before the window exists. If creation fails, Release
        // brings it to 0 and deletes the object, and the manager never hears of it.
        auto* dlg = new QZ::CRefWindow<CTestDlg>(type, name, stacked);
        dlg->m_nRef = 1;
        if (!QZ::CTklWindowHelper::CreateDlg(&dlg->m_tklWin, &dlg->m_hWnd, u"", dlg, Module(), layout, nullptr, 0,
                                             0)) {
            dlg->Release();
            return nullptr;
        }
        dlg->ShowWindow(SW_SHOW);
        CMeetingPluginDialogMgr::GetInstance()->AddDialog(dlg);
        return dlg;
    }

    // The downcast holds only for objects made by Open. A plain CTestDlg has no count, so it must
    // not get the messages whose handlers call this.
    LONG RefCount() { return static_cast<QZ::CRefWindow<CTestDlg>*>(this)->m_nRef; }

private:
    LRESULT OnDestroyMsg(UINT, WPARAM, LPARAM, BOOL& handled) {
        // The count includes the running dispatch: closed from outside it reads 2, one for the
        // window and one for this message; inside a WM_COMMAND or WM_CLOSE dispatch it reads 3.
        Log().events.push_back("destroy " + m_name + " ref " + std::to_string(RefCount()));
        handled = FALSE;  // the template lists, unlists and releases
        return 0;
    }
    LRESULT OnNcDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        Log().events.push_back("ncdestroy " + m_name + " ref " + std::to_string(RefCount()));
        handled = FALSE;
        return 0;
    }
    LRESULT OnDpi(UINT, WPARAM, LPARAM, BOOL& handled) {
        Log().events.push_back("dpi message");
        handled = FALSE;
        return 0;
    }
    LRESULT OnCloseButton(WORD, WORD, HWND, BOOL&) {
        DestroyWindow();
        return 0;
    }

    int m_type;
    std::string m_name;
    bool m_stacked;
};

// A view as the tab's views are built.
class CTestView : public meeting_plugin::CViewItem<CTestView> {
public:
    std::vector<UINT> seen;
    BEGIN_MSG_MAP(CTestView)
        MESSAGE_HANDLER(WM_USER + 7, OnUser)
        CHAIN_MSG_MAP(meeting_plugin::CViewItem<CTestView>)
    END_MSG_MAP()

private:
    LRESULT OnUser(UINT msg, WPARAM, LPARAM, BOOL&) {
        // The list outlives the window, so a view created twice and sent the message each time
        // holds two entries. The answer 42 shows that the view's own map replied.
        seen.push_back(msg);
        return 42;
    }
};

}  // namespace wintest
