// The "Integration" page of the host's options window: which calendar the meeting service reads.
#pragma once

#include <windows.h>

#include "KelvoHost.h"
#include "TklWindowImpl.h"

class CCalendarOptionTab : public QZ::CTklWindowImpl<CCalendarOptionTab, QZ::CTklWindow> {
public:
    // runtimeSource: the controller's runtime member, read when the options window is first needed.
    explicit CCalendarOptionTab(IPluginRuntime** runtimeSource);
    ~CCalendarOptionTab() override;
    CCalendarOptionTab(const CCalendarOptionTab&) = delete;
    CCalendarOptionTab& operator=(const CCalendarOptionTab&) = delete;

    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    void CreateTab(BSTR tabId, HWND parent, void* parentObject);
    void OnTabHidden(BSTR tabId);
    // The host shows the options window: the page is added once.
    void ShowTab();
    void InitTab(BSTR tabId);
    void DestroyTab();
    void OnRadioClicked(int controlId);
    void UpdateControls();
    // OK and Apply store a changed choice; Cancel takes it back. Both only on a page that is up.
    void ApplyPendingType();
    void DropPendingType();
    // Sign-in: both types become the stored one.
    void ResetTypes(int type);

    IPluginRuntime** m_ppRuntime;
    IKelvoOptionsWindow* m_pOptionsWindow = nullptr;
    BSTR m_bstrTabId;
    BSTR m_bstrCaption;
    bool m_bAdded = false;
    bool m_bControlsReady = false;
    HWND m_hRadioNone = nullptr;
    HWND m_hRadioOutlook = nullptr;
    HWND m_hRadioNotes = nullptr;
    HWND m_hRadioGoogle = nullptr;
    HWND m_hRestartNote = nullptr;
    HWND m_hPollOption = nullptr;
    HWND m_hPollInterval = nullptr;
    int m_nAppliedType = 0;
    int m_nPendingType = 0;
    bool m_bPollEnabled = false;
    int m_nPollInterval = 15;
    bool m_bCreated = false;

private:
    bool IsOwnTab(BSTR tabId) const;
    bool EnsureOptionsWindow();
    bool PageIsUp() const { return m_bAdded && m_bControlsReady && m_bCreated; }
};
