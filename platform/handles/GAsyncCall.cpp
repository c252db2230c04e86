/*
 * Bridges GIO's callback style to co_await: await_suspend starts the call with a heap-held
 * shared_ptr to the state as its user data, and finished() takes that pointer back, fills the
 * outcome and resumes the coroutine, which collects it through await_resume.
 */
#include "platform/handles/GAsyncCall.h"

#include <QTimer>
#include <optional>

struct GAsyncCall::State {
    Start start;
    std::optional<std::chrono::milliseconds> timeLimit;
    GObjectPtr<GCancellable> cancellable;
    QTimer timer;
    Outcome outcome;
    std::coroutine_handle<> awaiting;
};

GAsyncCall::GAsyncCall(Start start, std::chrono::milliseconds timeLimit)
    : GAsyncCall(std::move(start), nullptr) {
    m_state->timeLimit = timeLimit;
    m_state->timer.setSingleShot(true);
    // The lambda holds a raw pointer because the state owns the timer; a shared_ptr here would be
    // a cycle that keeps the state alive forever.
    QObject::connect(&m_state->timer, &QTimer::timeout, [state = m_state.get()] {
        state->outcome.timedOut = true;
        g_cancellable_cancel(state->cancellable.get());
    });
}

GAsyncCall::GAsyncCall(Start start, GCancellable* cancellable)
    : m_state(std::make_shared<State>()) {
    m_state->start = std::move(start);
    m_state->cancellable =
        cancellable ? refObject(cancellable) : GObjectPtr<GCancellable>(g_cancellable_new());
}

void GAsyncCall::await_suspend(std::coroutine_handle<> awaiting) {
    m_state->awaiting = awaiting;
    if (m_state->timeLimit) {
        m_state->timer.start(*m_state->timeLimit);
    }
    // GIO never calls back from inside the starting call: the callback comes from the main loop.
    m_state->start(m_state->cancellable.get(), &GAsyncCall::finished, new std::shared_ptr<State>(m_state));
}

GAsyncCall::Outcome GAsyncCall::await_resume() {
    // Moves the result out, so the outcome can be taken only once, even among copies.
    return std::move(m_state->outcome);
}

void GAsyncCall::finished(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State> state = *owner;
    state->timer.stop();
    state->outcome.result = refObject(result);
    state->awaiting.resume();
}
