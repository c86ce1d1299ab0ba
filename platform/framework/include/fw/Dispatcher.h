// How the stand-in framework calls the plug-in: every callback is handed to the user-interface thread through its
// message loop, as the client framework does, or, when a test asks for it, made from a worker thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RQFSolvane/SolvaneService.h"

namespace fw {

enum class DeliveryThread { UserInterface, Worker };

class RQF_API Dispatcher {
public:
    // The thread that makes the dispatcher is the user-interface thread. Delivery is on that thread unless the
    // environment says KELVO_FRAMEWORK_DELIVERY=worker.
    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void setDeliveryThread(DeliveryThread thread);
    DeliveryThread deliveryThread() const;

    // Queues a call. On the user-interface thread it runs when the loop delivers the message posted for it.
    void post(std::function<void()> task);

    // Runs the calls queued for the user-interface thread (what the message loop does); returns how many ran.
    // Only on the user-interface thread.
    int runPending();
    // Waits until the worker has nothing left to run.
    void waitForWorker();

    std::thread::id userInterfaceThread() const { return m_uiThread; }

    // The oldest call queued for the user-interface thread; false when there was none.
    bool runOne();

private:
    void workerLoop();
    void wakeUserInterfaceThread();

    std::thread::id m_uiThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    DeliveryThread m_delivery = DeliveryThread::UserInterface;
    std::deque<std::function<void()>> m_uiQueue;
    std::deque<std::function<void()>> m_workerQueue;
    bool m_workerBusy = false;
    bool m_stopping = false;
    std::thread m_worker;
    void* m_window = nullptr;  // the message-only window of the user-interface thread
};

// Callbacks registered with a service, told apart by pointer identity. A delivery reaches the callbacks that are
// registered when it runs; once remove has returned, the callback is not called again (a delivery already running
// on another thread is waited for; one running on the caller's own thread is not, since that is the caller).
template <class T>
class CallbackRegistry {
public:
    explicit CallbackRegistry(Dispatcher& dispatcher) : m_dispatcher(dispatcher), m_state(std::make_shared<State>()) {}

    // A callback already registered is not added twice.
    void add(std::shared_ptr<T> callback) {
        if (!callback)
            return;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (auto& item : m_state->items)
            if (item == callback)
                return;
        m_state->items.push_back(std::move(callback));
    }

    // False when it was not registered.
    bool remove(const std::shared_ptr<T>& callback) { return remove(callback.get()); }

    bool remove(const T* callback) {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        auto& items = m_state->items;
        auto it = std::find_if(items.begin(), items.end(), [&](const std::shared_ptr<T>& p) { return p.get() == callback; });
        if (it == items.end())
            return false;
        items.erase(it);
        const auto self = std::this_thread::get_id();
        m_state->cv.wait(lock, [&] {
            for (auto& busy : m_state->busy)
                if (busy.first == callback && busy.second != self)
                    return false;
            return true;
        });
        return true;
    }

    void clear() {
        std::vector<std::shared_ptr<T>> items;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            items = m_state->items;
        }
        for (auto& item : items)
            remove(item);
    }

    bool contains(const T* callback) const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (auto& item : m_state->items)
            if (item.get() == callback)
                return true;
        return false;
    }

    std::vector<std::shared_ptr<T>> snapshot() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->items;
    }

    size_t size() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->items.size();
    }

    // Calls fn on each callback registered when the delivery runs, on the dispatcher's delivery thread.
    void deliver(std::function<void(T&)> fn) { deliverIf([](T&) { return true; }, std::move(fn)); }

    // The same for the callbacks that match.
    void deliverIf(std::function<bool(T&)> match, std::function<void(T&)> fn) {
        std::shared_ptr<State> state = m_state;
        m_dispatcher.post([state, match = std::move(match), fn = std::move(fn)] {
            std::vector<const T*> targets;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                for (auto& item : state->items)
                    targets.push_back(item.get());
            }
            for (const T* target : targets) {
                std::shared_ptr<T> item;
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    auto it = std::find_if(state->items.begin(), state->items.end(),
                                           [&](const std::shared_ptr<T>& p) { return p.get() == target; });
                    if (it == state->items.end())
                        continue;
                    item = *it;
                    state->busy.emplace_back(target, std::this_thread::get_id());
                }
                if (match(*item))
                    fn(*item);
                // Let go while still busy: a remove waiting for this call waits for this reference too, so the
                // callback is never destroyed here after its remove has returned.
                item.reset();
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    auto& busy = state->busy;
                    auto it = std::find(busy.begin(), busy.end(), std::make_pair(target, std::this_thread::get_id()));
                    if (it != busy.end())
                        busy.erase(it);
                }
                state->cv.notify_all();
            }
        });
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::shared_ptr<T>> items;
        std::vector<std::pair<const T*, std::thread::id>> busy;
    };
    Dispatcher& m_dispatcher;
    std::shared_ptr<State> m_state;
};

}  // namespace fw
