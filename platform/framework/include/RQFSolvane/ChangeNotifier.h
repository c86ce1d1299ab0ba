// Change notification of framework objects (contacts, personal-room meetings): subscribe a handler, keep the
// subscription, cancel it.
#pragma once

#include <functional>
#include <memory>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API Subscription {
public:
    virtual ~Subscription();
    virtual bool isConnected() = 0;
    virtual void disconnect() = 0;
};

class RQF_API ChangeNotifier {
public:
    virtual ~ChangeNotifier();
    // The handler runs on every change until the subscription is disconnected; the subscription itself belongs to
    // the notifier, hence the weak reference.
    virtual std::weak_ptr<Subscription> subscribe(std::function<void()> handler) = 0;
};

}  // namespace RQFSolvane
