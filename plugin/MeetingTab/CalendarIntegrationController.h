// The calendar-integration choice (0 none, 1 Outlook, 2 Lotus Notes, 3 Google) and its options page.
#pragma once

class CCalendarIntegrationController {
public:
    // Created zeroed on first use, never locked.
    static CCalendarIntegrationController* GetInstance();

    int GetIntegrationType() const { return m_nIntegrationType; }
    void SetIntegrationType(int type) { m_nIntegrationType = type; }

    int m_nIntegrationType = 0;
};
