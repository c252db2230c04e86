#pragma once

// Owning handles for GLib objects.

#include <glib-object.h>
#include <memory>

template <auto FreeFunction>
struct GLibDeleter {
    template <typename T>
    void operator()(T* object) const noexcept {
        FreeFunction(object);
    }
};

// Any GObject (NMClient, NMConnection, GCancellable, GAsyncResult, ...), released with g_object_unref.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GLibDeleter<&g_object_unref>>;

using GErrorPtr = std::unique_ptr<GError, GLibDeleter<&g_error_free>>;
using GCharPtr = std::unique_ptr<gchar, GLibDeleter<&g_free>>;
using GVariantPtr = std::unique_ptr<GVariant, GLibDeleter<&g_variant_unref>>;

// Takes a new reference to a GObject that someone else owns.
template <typename T>
GObjectPtr<T> refObject(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}
