#pragma once

#include "platform/handles/GLibPtr.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// One GIO-style asynchronous call (..._async(..., cancellable, callback, user_data)) as an awaitable for
// coroutines on the Qt/GLib event loop; GLib delivers the callback through the main context, which the
// Qt event loop runs on this thread. The call is cancelled either when its own time limit passes (an
// unresponsive peer cannot hold the caller forever: the call then finishes with G_IO_ERROR_CANCELLED
// and timedOut is set) or through a cancellable of the caller's (one deadline for several calls).
//
//     GAsyncCall call([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
//         nm_client_new_async(c, cb, data);
//     }, timeLimit);
//     const GAsyncCall::Outcome outcome = co_await call;
//     NMClient* client = nm_client_new_finish(outcome.result.get(), &error);
//
// Copies share one call (the compiler may copy an awaitable); the call's state lives until GIO has
// called back, even if the awaiting coroutine is gone by then.
class GAsyncCall {
public:
    using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

    struct Outcome {
        GObjectPtr<GAsyncResult> result;
        bool timedOut = false;
    };

    GAsyncCall(Start start, std::chrono::milliseconds timeLimit);
    GAsyncCall(Start start, GCancellable* cancellable);

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting);
    Outcome await_resume();

private:
    struct State;
    static void finished(GObject* source, GAsyncResult* result, gpointer state);

    std::shared_ptr<State> m_state;
};
