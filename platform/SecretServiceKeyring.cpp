#include "platform/SecretServiceKeyring.h"

#include "platform/PlatformException.h"
#include "platform/SecretStore.h"
#include "platform/handles/GAsyncCall.h"
#include "platform/handles/GLibPtr.h"

#include <QByteArray>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// The time limit of one operation: its calls get the cancellable, which is cancelled when the limit
// passes. Lives in the coroutine frame of the operation (GLib holds its address).
class OperationDeadline {
public:
    explicit OperationDeadline(std::chrono::milliseconds limit)
        : m_cancellable(g_cancellable_new())
        , m_limit(limit) {
        m_source = g_timeout_add(static_cast<guint>(m_limit.count()), &OperationDeadline::onTimeout, this);
    }
    ~OperationDeadline() {
        if (m_source != 0) {
            g_source_remove(m_source);
        }
    }
    OperationDeadline(const OperationDeadline&) = delete;
    OperationDeadline& operator=(const OperationDeadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable.get(); }

    // The keyring's own failure, or the time-out when the limit passed meanwhile.
    [[noreturn]] void rethrow(const QString& action) const {
        if (!m_expired) {
            throw;
        }
        throw PlatformException(
            SecretStore::timeoutCode,
            QStringLiteral(
                "The Secret Service (desktop keyring) did not answer within %1 s and could not %2; "
                "check that the keyring is running and unlocked, then try again")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_limit).count())
                .arg(action));
    }

private:
    static gboolean onTimeout(gpointer self) {
        auto* deadline = static_cast<OperationDeadline*>(self);
        deadline->m_source = 0;
        deadline->m_expired = true;
        g_cancellable_cancel(deadline->m_cancellable.get());
        return G_SOURCE_REMOVE;
    }

    GObjectPtr<GCancellable> m_cancellable;
    std::chrono::milliseconds m_limit;
    guint m_source = 0;
    bool m_expired = false;
};

const SecretSchema* schema() {
    static const QByteArray name = SecretStore::schemaName.toUtf8();
    static const QByteArray attribute = SecretStore::keyAttribute.toUtf8();
    static const SecretSchema value = {
        name.constData(),
        SECRET_SCHEMA_NONE,
        {{attribute.constData(), SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &value;
}

struct SecretValueDeleter {
    void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueDeleter>;

// The attributes that select one key's item, or all items of the schema when key is empty. The
// table borrows the text of `keyUtf8`, which must outlive it.
GHashTablePtr attributesFor(const QByteArray& keyUtf8) {
    static const QByteArray attribute = SecretStore::keyAttribute.toUtf8();
    GHashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    if (!keyUtf8.isEmpty()) {
        g_hash_table_insert(table.get(), const_cast<char*>(attribute.constData()),
                            const_cast<char*>(keyUtf8.constData()));
    }
    return table;
}

[[noreturn]] void throwUnavailable(const QString& action, const GErrorPtr& error) {
    const QString reason = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    throw PlatformException(
        SecretStore::unavailableCode,
        QStringLiteral("The Secret Service (desktop keyring) could not %1: %2").arg(action, reason));
}

[[noreturn]] void throwLocked(const QString& action) {
    throw PlatformException(SecretStore::lockedCode,
                            QStringLiteral("The Secret Service (desktop keyring) is locked and could not %1; "
                                           "unlock the keyring and try again")
                                .arg(action));
}

bool isLockedItem(gpointer object) {
    return SECRET_IS_ITEM(object) && secret_item_get_locked(SECRET_ITEM(object));
}

// An item that a search listed and that was deleted before it could be read: gnome-keyring answers
// "No such secret item" (UnknownMethod) for it.
bool isVanishedItem(const GErrorPtr& error) {
    return error && error->domain == G_DBUS_ERROR &&
           (error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT);
}

struct SearchResult {
    GObjectListPtr items;
    GErrorPtr error;
};

// The items of the schema that match the attributes. With unlock set, the Secret Service is asked to
// unlock locked ones (a desktop shows its unlock prompt); items that stay locked are still listed.
QCoro::Task<SearchResult> searchItems(GHashTable* attributes, bool unlock, GCancellable* cancellable) {
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | (unlock ? SECRET_SEARCH_UNLOCK : 0));
    GAsyncCall call(
        [attributes, flags](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_searchv(schema(), attributes, flags, cancellable, callback, data);
        },
        cancellable);
    const auto result = (co_await call).result;
    GError* rawError = nullptr;
    GObjectListPtr items(secret_password_search_finish(result.get(), &rawError));
    co_return SearchResult{std::move(items), GErrorPtr(rawError)};
}

// One attempt to read the key's text: the text, nothing when the key holds nothing, or an error.
struct ReadAttempt {
    std::optional<QString> value;
    GErrorPtr error;
};

QCoro::Task<ReadAttempt> readOnce(GHashTable* attributes, QString action, GCancellable* cancellable) {
    auto found = co_await searchItems(attributes, true, cancellable);
    if (found.error || !found.items) {
        co_return ReadAttempt{std::nullopt, std::move(found.error)};
    }
    gpointer item = found.items->data;
    if (isLockedItem(item)) {
        throwLocked(action);
    }
    GAsyncCall call(
        [item](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_retrievable_retrieve_secret(SECRET_RETRIEVABLE(item), cancellable, callback, data);
        },
        cancellable);
    const auto result = (co_await call).result;
    GError* rawError = nullptr;
    SecretValuePtr value(
        secret_retrievable_retrieve_secret_finish(SECRET_RETRIEVABLE(item), result.get(), &rawError));
    GErrorPtr error(rawError);
    if (error || !value) {
        if (!error) {
            error.reset(g_error_new_literal(SECRET_ERROR, SECRET_ERROR_PROTOCOL, "the item has no secret"));
        }
        co_return ReadAttempt{std::nullopt, std::move(error)};
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    co_return ReadAttempt{QString::fromUtf8(bytes, static_cast<qsizetype>(length)), nullptr};
}

// Removes the matching items. libsecret reports "nothing removed" both when nothing matched and when
// the matching items are locked, so a failed removal looks again for what is left.
QCoro::Task<> clear(QByteArray keyUtf8, QString action, GCancellable* cancellable) {
    const auto attributes = attributesFor(keyUtf8);
    GHashTable* table = attributes.get();
    GAsyncCall call(
        [table](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_clearv(schema(), table, cancellable, callback, data);
        },
        cancellable);
    const auto result = (co_await call).result;
    GError* rawError = nullptr;
    const bool removed = secret_password_clear_finish(result.get(), &rawError);
    GErrorPtr error(rawError);
    if (error) {
        throwUnavailable(action, error);
    }
    if (removed) {
        co_return;
    }
    auto left = co_await searchItems(table, false, cancellable);
    if (isVanishedItem(left.error)) {
        co_return; // removed meanwhile
    }
    if (left.error) {
        throwUnavailable(action, left.error);
    }
    for (GList* item = left.items.get(); item != nullptr; item = item->next) {
        if (isLockedItem(item->data)) {
            throwLocked(action);
        }
    }
}

QCoro::Task<> store(QString key, QString value, QString action, GCancellable* cancellable) {
    const QByteArray keyUtf8 = key.toUtf8();
    const QByteArray label = (SecretStore::labelPrefix + key).toUtf8();
    QByteArray valueUtf8 = value.toUtf8();
    const auto attributes = attributesFor(keyUtf8);
    GHashTable* table = attributes.get();
    GAsyncCall call(
        [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
            secret_password_storev(schema(), table, SECRET_COLLECTION_DEFAULT, label.constData(),
                                   valueUtf8.constData(), cancellable, callback, data);
        },
        cancellable);
    const auto result = (co_await call).result;
    valueUtf8.fill('\0');
    GError* rawError = nullptr;
    secret_password_store_finish(result.get(), &rawError);
    GErrorPtr error(rawError);
    if (error) {
        if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
            throwLocked(action);
        }
        throwUnavailable(action, error);
    }
}

} // namespace

QCoro::Task<std::optional<QString>> SecretServiceKeyring::read(QString key,
                                                               std::chrono::milliseconds timeLimit) {
    const QString action = QStringLiteral("read \"%1\"").arg(key);
    const OperationDeadline deadline(timeLimit);
    const QByteArray keyUtf8 = key.toUtf8();
    const auto attributes = attributesFor(keyUtf8);
    try {
        // A plain lookup reports a locked item as missing; searching tells the two apart. An item
        // removed (or replaced) while it is being read is looked up again.
        constexpr int attempts = 3;
        for (int attempt = 1;; ++attempt) {
            auto outcome = co_await readOnce(attributes.get(), action, deadline.cancellable());
            if (!outcome.error) {
                co_return std::move(outcome.value);
            }
            if (!isVanishedItem(outcome.error) || attempt == attempts) {
                throwUnavailable(action, outcome.error);
            }
        }
    } catch (const PlatformException&) {
        deadline.rethrow(action);
    }
}

QCoro::Task<> SecretServiceKeyring::write(QString key, QString value, std::chrono::milliseconds timeLimit) {
    const QString action = QStringLiteral("store \"%1\"").arg(key);
    const OperationDeadline deadline(timeLimit);
    try {
        co_await store(std::move(key), std::move(value), action, deadline.cancellable());
    } catch (const PlatformException&) {
        deadline.rethrow(action);
    }
}

QCoro::Task<> SecretServiceKeyring::remove(QString key, std::chrono::milliseconds timeLimit) {
    const QString action = QStringLiteral("remove \"%1\"").arg(key);
    const OperationDeadline deadline(timeLimit);
    try {
        co_await clear(key.toUtf8(), action, deadline.cancellable());
    } catch (const PlatformException&) {
        deadline.rethrow(action);
    }
}

QCoro::Task<> SecretServiceKeyring::removeAll(std::chrono::milliseconds timeLimit) {
    const QString action = QStringLiteral("remove the entries of this application");
    const OperationDeadline deadline(timeLimit);
    try {
        co_await clear(QByteArray(), action, deadline.cancellable());
    } catch (const PlatformException&) {
        deadline.rethrow(action);
    }
}
