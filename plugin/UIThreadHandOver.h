// The one hand-over to the user-interface thread.
//
// The framework, the sign-on library and the instant-message service may call the plug-in from any thread. A
// callback of theirs touches nothing of the plug-in (the model, the scheduler, a controller, a window) on the
// thread it arrives on; it wraps that work in a task and hands it over:
//
//     void CMyCallback::onSomething(std::string text, std::shared_ptr<RQFSolvane::Meeting> meeting) {
//         CUIThreadHandOver::Run([text = std::move(text), meeting] { CMyController::GetInstance()->On(text, meeting); });
//     }
//
// - On the user-interface thread the task runs at once, inside the call, as if there were no hand-over.
// - On any other thread it is queued and a message to the plug-in's message-only window runs it on the
//   user-interface thread, in the order it was handed over.
// - The task owns copies of the event: capture arguments by value (strings, values, shared pointers), never by
//   reference, and never a pointer to an object that may go before the task runs (the callback object itself, a
//   dialog). Reach singletons from inside the task, or hold a weak_ptr and lock it there.
// - Text that carries secrets travels as CUIThreadHandOver::Secret, which wipes itself when the task goes.
// - Tasks still queued when the plug-in is unloaded are dropped, not run; a task handed over from another thread
//   after that is dropped at once.
//
// CMeetingPlugin::initPlugin starts it on the user-interface thread and CMeetingPlugin::uninitPlugin stops it.
// Before it is started (code driven without the plug-in object) every task runs at once on the caller's thread.
#pragma once

#include <functional>
#include <string>

class CUIThreadHandOver {
public:
    // The calling thread becomes the user-interface thread.
    static void Start();
    // Drops what is queued and destroys the window; only on the user-interface thread.
    static void Stop();
    // True on the user-interface thread, and on every thread while the hand-over is not started.
    static bool OnUIThread();
    static void Run(std::function<void()> task);

    // Narrow text wiped when its last holder goes; copyable so that a task holding it stays a std::function.
    class Secret {
    public:
        explicit Secret(std::string text);
        Secret(const Secret& other);
        // Takes the text's block over: the task is moved on its way to the queue, and a copy at each step would
        // be one more copy of the secret to wipe.
        Secret(Secret&& other) noexcept;
        Secret& operator=(const Secret&) = delete;
        ~Secret();
        const std::string& get() const { return m_text; }

    private:
        std::string m_text;
    };
};
