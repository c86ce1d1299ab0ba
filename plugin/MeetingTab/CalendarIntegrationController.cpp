/*
 * Keeps the calendar choice and creates the options page on demand; InitData reads the stored type
 * at sign-in and passes it to the page.
 */
#include "CalendarIntegrationController.h"

#include "CalendarOptionTab.h"
#include "KelvoServiceProvider.h"
#include "PluginLog.h"

CCalendarIntegrationController* CCalendarIntegrationController::GetInstance() {
    static CCalendarIntegrationController* const instance = new CCalendarIntegrationController();  // thread-safe once
    return instance;
}

void CCalendarIntegrationController::Initialize() { PLUGIN_LOG(5, std::string("Calendar  Controller has be initialize.")); }

CCalendarOptionTab* CCalendarIntegrationController::GetOptionTab() {
    // The page receives the address of m_pRuntime, not its value, so it can be made before the
    // runtime is set.
    if (!m_pOptionTab)
        m_pOptionTab = new CCalendarOptionTab(&m_pRuntime);
    return m_pOptionTab;
}

void CCalendarIntegrationController::InitData() {
    int type = CKelvoServiceProvider::GetInstance()->getCalendarIntegrationType();
    if (type < 0) {
        type = 0;
        PLUGIN_LOG(3, std::string("setCalendarIntegrationType:") + std::to_string(type));
    } else {
        m_nIntegrationType = type;
    }
    GetOptionTab()->ResetTypes(type);
}
