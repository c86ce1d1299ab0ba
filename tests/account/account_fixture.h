// The meeting-account controller on the stand-in framework: a signed-in meeting service whose account answers reach
// the controller through the master meeting-service callback, as the plug-in wires it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "KelvoServiceProvider.h"
#include "MeetingAccountController.h"
#include "MeetingPluginDlgMgr.h"
#include "MeetingService.h"
#include "MeetingServiceCallback.h"
#include "PluginLog.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "fw/World.h"
#include "host/Runtime.h"
#include "win32/testing.h"

namespace account_test {

// A toolbar listener as the two conversation controllers are: it counts what it is told.
struct Listener : IMeetingPluginUINotic {
    void Notify(bool started) override { told.push_back(started); }
    std::vector<bool> told;
};

class AccountTest : public ::testing::Test {
protected:
    AccountTest() {
        SetPluginRuntime(&runtime);
        CKelvoServiceProvider::GetInstance()->SetServiceFactory(&world.serviceFactory());
        controller->m_pRuntime = &runtime;
        CMeetingPluginUINoticMgr::GetInstance()->Add(&listener);
    }
    ~AccountTest() override {
        CMeetingPluginUINoticMgr::GetInstance()->Remove(&listener);
        if (service) {
            service->SetCallback(nullptr);
            service->Uninitialize();
            pump();
        }
        SetPluginRuntime(nullptr);
    }

    void pump() { win32::PumpUntilIdle(); }

    // The plug-in's start and sign-in: the account service is taken, the meeting service registers the callbacks.
    void signIn() {
        controller->InitMeetingAccountService();
        service = std::make_shared<CMeetingService>(&world.serviceFactory());
        service->SetCallback(&master);
        service->Initialize();
        controller->loggedIn();
        pump();
    }

    // A failed set-account answer for the site, with the error code the service reports for it.
    void failVerification(const std::string& site, int code) {
        world.answers().set("MeetingAccountService::getLastErrorCode", code);
        events.setMeetingAccount(false, site);
        pump();
    }

    static CMeetingAccountFeedbackRecord* record() { return CMeetingAccountFeedbackRecord::GetInstance(); }

    host::Runtime runtime;
    fw::World world;
    fw::MeetingEvents events{world};
    CMeetingServiceCallback master;
    std::shared_ptr<CMeetingService> service;
    CMeetingAccountController* controller = CMeetingAccountController::GetInstance();
    Listener listener;
};

}  // namespace account_test
