#include "CalendarIntegrationController.h"

CCalendarIntegrationController* CCalendarIntegrationController::GetInstance() {
    static CCalendarIntegrationController* instance = nullptr;
    if (!instance)
        instance = new CCalendarIntegrationController();
    return instance;
}
