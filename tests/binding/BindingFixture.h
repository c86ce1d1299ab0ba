// The stand-in host and framework with the plug-in's framework binding connected to them, the way the plug-in's
// initialisation connects it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BindingLog.h"
#include "ContactMgr.h"
#include "InstantMessageMgr.h"
#include "KelvoServiceProvider.h"
#include "MeetingServiceHolder.h"
#include "MeetingTelemetryManager.h"
#include "fw/StandIns.h"
#include "host/Client.h"

class BindingTest : public ::testing::Test {
protected:
    // Set up before connect(), so tests that never connect can still read the log.
    void SetUp() override {
        client.runtime().setLogLevel(5);
        SetPluginRuntime(&client.runtime());
        CMeetingTelemetryManager::GetInstance()->SetRuntime(&client.runtime());
    }

    // Runs before the members are destroyed, so the plug-in's runtime pointer is cleared while
    // client still exists.
    void TearDown() override { SetPluginRuntime(nullptr); }

    // What the plug-in's initialisation hands over.
    void connect() {
        // Left to each test to call, so it can first set up config and services or check the
        // unconnected state. Every object here gets the same factory.
        RQFSolvane::ServiceFactory* factory = &world.serviceFactory();
        provider()->SetServiceFactory(factory);
        holder()->SetServiceFactory(factory);
        CMeetingTelemetryManager::GetInstance()->SetServiceFactory(factory);
        CInstantMessageMgr::GetInstance()->SetServiceFactory(factory);
        CCapabilityHelper::GetInstance()->SetServiceFactory(factory);
        CPolicyHelper::GetInstance()->SetServiceFactory(factory);
        CContactMgr::GetInstance()->SetServiceFactory(factory);
    }

    static CKelvoServiceProvider* provider() { return CKelvoServiceProvider::getInstance(); }
    static CMeetingServiceHolder* holder() { return CMeetingServiceHolder::GetInstance(); }

    bool logged(std::u16string_view text) { return client.runtime().hasLogLine(text); }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    size_t loggedCount(std::u16string_view text) {
        size_t n = 0;
        for (const auto& line : client.logLines())
            n += line.text.find(text) != std::u16string::npos;
        return n;
    }

    // client must stay above world: members are initialised in this order, and world refers into
    // client.
    host::Client client;
    fw::World& world = client.framework();
};
