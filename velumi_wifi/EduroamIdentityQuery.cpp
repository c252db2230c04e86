/*
 * Creates a NetworkManager client within the time limit, checks that the daemon runs, and collects
 * the identities from the connections the client knows. The client is needed only for this one
 * query and is released when the coroutine ends, so the identities are copied into Qt strings.
 */
#include "velumi_wifi/EduroamIdentityQuery.h"

#include "platform/PlatformException.h"
#include "platform/handles/GAsyncCall.h"
#include "velumi_wifi/EduroamConnection.h"

#include <NetworkManager.h>

QCoro::Task<QStringList> wifi::queryEduroamIdentities(std::chrono::milliseconds timeLimit) {
    GAsyncCall call([](GCancellable* cancellable, GAsyncReadyCallback callback,
                       gpointer data) { nm_client_new_async(cancellable, callback, data); },
                    timeLimit);
    const GAsyncCall::Outcome outcome = co_await call;
    GError* rawError = nullptr;
    const GObjectPtr<NMClient> client(nm_client_new_finish(outcome.result.get(), &rawError));
    const GErrorPtr error(rawError);
    if (!client) {
        // A timeout cancels the call and so also ends without a client; it is tested first, or it
        // would be reported as NetworkManager not running.
        if (outcome.timedOut) {
            throw PlatformException(
                QStringLiteral("NM_NOT_RESPONDING"),
                QStringLiteral("NetworkManager is not responding (no answer within %1 ms)")
                    .arg(timeLimit.count()));
        }
        throw PlatformException(
            QStringLiteral("NM_NOT_RUNNING"),
            QStringLiteral("NetworkManager is not running (the system bus cannot be reached: %1)")
                .arg(error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error")));
    }
    // A client can be created while the daemon is stopped, so success above does not prove that it
    // runs.
    if (!nm_client_get_nm_running(client.get())) {
        throw PlatformException(QStringLiteral("NM_NOT_RUNNING"),
                                QStringLiteral("NetworkManager is not running"));
    }

    QStringList identities;
    // The array and its connections belong to the client and are not freed here.
    const GPtrArray* connections = nm_client_get_connections(client.get());
    for (guint i = 0; connections && i < connections->len; ++i) {
        auto* connection = NM_CONNECTION(connections->pdata[i]);
        if (!wifi::isEduroamConnection(connection)) {
            continue;
        }
        NMSetting8021x* eap = nm_connection_get_setting_802_1x(connection);
        const char* identity = eap ? nm_setting_802_1x_get_identity(eap) : nullptr;
        // A missing identity still adds an entry, so two eduroam connections, one of them without
        // 802.1X, give two entries, one empty.
        identities << QString::fromUtf8(identity ? identity : "");
    }
    co_return identities;
}
