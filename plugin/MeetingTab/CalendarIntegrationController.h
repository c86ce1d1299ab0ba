// The calendar-integration choice (0 none, 1 Outlook, 2 Lotus Notes, 3 Google) and its options page.
#pragma once

struct IPluginRuntime;
class CCalendarOptionTab;

class CCalendarIntegrationController {
public:
    // Created zeroed on first use, never locked.
    static CCalendarIntegrationController* GetInstance();

    void Initialize();
    // Sign-in: the stored type, and the page made when missing with both of its types set to it.
    void InitData();
    // The page, made when missing.
    CCalendarOptionTab* GetOptionTab();

    int GetIntegrationType() const { return m_nIntegrationType; }
    void SetIntegrationType(int type) { m_nIntegrationType = type; }

    int m_nIntegrationType = 0;
    CCalendarOptionTab* m_pOptionTab = nullptr;
    IPluginRuntime* m_pRuntime = nullptr;
};
