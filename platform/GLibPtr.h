#pragma once

// Owning handles for GLib objects and a C++20 awaitable for GLib's asynchronous calls.

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

// GIO declares a struct member named "signals", which Qt's keyword macro would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

template <auto FreeFunction>
struct GLibDeleter {
    template <typename T>
    void operator()(T* object) const noexcept {
        FreeFunction(object);
    }
};

inline void gObjectUnref(gpointer object) noexcept {
    g_object_unref(object);
}

template <typename T>
using GObjectPtr = std::unique_ptr<T, GLibDeleter<&gObjectUnref>>;
using GErrorPtr = std::unique_ptr<GError, GLibDeleter<&g_error_free>>;
using GHashTablePtr = std::unique_ptr<GHashTable, GLibDeleter<&g_hash_table_unref>>;

// A list whose elements are GObjects that the list owns (as libsecret's search results are).
struct GObjectListDeleter {
    void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

// Awaits one GLib asynchronous call: `start` begins the call with the given callback and user data,
// and `co_await` completes with the call's GAsyncResult, to be passed to the matching _finish().
// GLib delivers the callback through the main context, which the Qt event loop runs on this thread.
class GAsyncCall {
public:
    using Starter = std::function<void(GAsyncReadyCallback, gpointer)>;

    explicit GAsyncCall(Starter start)
        : m_start(std::move(start)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_start(&GAsyncCall::onReady, this);
    }
    GObjectPtr<GAsyncResult> await_resume() noexcept { return std::move(m_result); }

private:
    static void onReady(GObject*, GAsyncResult* result, gpointer self) {
        auto* call = static_cast<GAsyncCall*>(self);
        call->m_result.reset(G_ASYNC_RESULT(g_object_ref(result)));
        call->m_handle.resume();
    }

    Starter m_start;
    std::coroutine_handle<> m_handle;
    GObjectPtr<GAsyncResult> m_result;
};
