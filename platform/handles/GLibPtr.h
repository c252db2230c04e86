#pragma once

// Owning handles for GLib objects.

#include "platform/handles/FreeWith.h"

#include <memory>

// GIO declares a struct member named "signals", which Qt's keyword macro would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

template <auto FreeFunction>
using GLibDeleter = FreeWith<FreeFunction>;

// Any GObject (NMClient, NMConnection, GCancellable, GAsyncResult, ...), released with g_object_unref.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GLibDeleter<&g_object_unref>>;

using GErrorPtr = std::unique_ptr<GError, GLibDeleter<&g_error_free>>;
using GCharPtr = std::unique_ptr<gchar, GLibDeleter<&g_free>>;
using GVariantPtr = std::unique_ptr<GVariant, GLibDeleter<&g_variant_unref>>;
using GHashTablePtr = std::unique_ptr<GHashTable, GLibDeleter<&g_hash_table_unref>>;

// A list whose elements are GObjects that the list owns (as libsecret's search results are).
struct GObjectListDeleter {
    void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

// Takes a new reference to a GObject that someone else owns.
template <typename T>
GObjectPtr<T> refObject(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}
