/*
 * Suspends a coroutine until a GIO callback arrives, with a timer that cancels the call when it
 * takes too long. A timeout does not resume the coroutine itself; only the callback does, so there
 * is one path back.
 */
#include "velumi_wifi/GAsyncCall.h"

namespace wifi {

struct GAsyncCall::State {
    Start start;
    std::chrono::milliseconds timeLimit;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    QTimer timer;
    Outcome outcome;
    std::coroutine_handle<> awaiting;
};

GAsyncCall::GAsyncCall(Start start, std::chrono::milliseconds timeLimit)
    : m_state(std::make_shared<State>()) {
    m_state->start = std::move(start);
    m_state->timeLimit = timeLimit;
    m_state->timer.setSingleShot(true);
    // A raw pointer, because a shared one would make the state own itself through its timer.
    QObject::connect(&m_state->timer, &QTimer::timeout, [state = m_state.get()] {
        state->outcome.timedOut = true;
        g_cancellable_cancel(state->cancellable.get());
    });
}

void GAsyncCall::await_suspend(std::coroutine_handle<> awaiting) {
    m_state->awaiting = awaiting;
    m_state->timer.start(m_state->timeLimit);
    // GIO never calls back from inside the starting call: the callback comes from the main loop.
    m_state->start(m_state->cancellable.get(), &GAsyncCall::finished, new std::shared_ptr<State>(m_state));
}

GAsyncCall::Outcome GAsyncCall::await_resume() {
    return std::move(m_state->outcome);
}

void GAsyncCall::finished(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State> state = *owner;
    state->timer.stop();
    // GIO may drop its reference after the callback, so the outcome takes one of its own.
    state->outcome.result = refObject(result);
    state->awaiting.resume();
}

} // namespace wifi
