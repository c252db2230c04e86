#pragma once

#include "velumi_wifi/GLibPtr.h"

#include <QTimer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <gio/gio.h>
#include <memory>

// One GIO-style asynchronous call (..._async(..., cancellable, callback, user_data)) as an awaitable for
// coroutines on the Qt/GLib event loop. The call gets a GCancellable that is cancelled when the time
// limit passes, so an unresponsive peer cannot hold the caller forever: the call then finishes with
// G_IO_ERROR_CANCELLED and timedOut is set.
//
//     GAsyncCall call([&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
//         nm_client_new_async(c, cb, data);
//     }, timeLimit);
//     const GAsyncCall::Outcome outcome = co_await call;
//     NMClient* client = nm_client_new_finish(outcome.result.get(), &error);
//
// Copies share one call (the compiler may copy an awaitable); the call's state lives until GIO has
// called back, even if the awaiting coroutine is gone by then.
//
// In a namespace of its own: the keyring's awaitable in platform/GLibPtr.h has the same name, and two
// classes of one name in one program break the one-definition rule (the linker mixes their members).
namespace wifi {

class GAsyncCall {
public:
    using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

    struct Outcome {
        GObjectPtr<GAsyncResult> result;
        bool timedOut = false;
    };

    GAsyncCall(Start start, std::chrono::milliseconds timeLimit);

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting);
    Outcome await_resume();

private:
    struct State;
    static void finished(GObject* source, GAsyncResult* result, gpointer state);

    std::shared_ptr<State> m_state;
};

} // namespace wifi
