/*
 * Opens a libnm client through GAsyncCall, which supplies the cancellable, callback and data and
 * limits the wait. Each way of failing becomes a PlatformException, so a caller that gets a client
 * can use it at once.
 */
#include "velumi_wifi/NetworkManagerClient.h"

#include "platform/PlatformException.h"
#include "platform/handles/GAsyncCall.h"

namespace wifi {

QCoro::Task<GObjectPtr<NMClient>> connectToNetworkManager(std::chrono::milliseconds timeLimit) {
    GAsyncCall call([](GCancellable* cancellable, GAsyncReadyCallback callback,
                       gpointer data) { nm_client_new_async(cancellable, callback, data); },
                    timeLimit);
    const GAsyncCall::Outcome outcome = co_await call;
    GError* rawError = nullptr;
    GObjectPtr<NMClient> client(nm_client_new_finish(outcome.result.get(), &rawError));
    const GErrorPtr error(rawError);
    if (!client) {
        // Looked at only when there is no client: an answer that arrives just as the time runs out
        // still counts.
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
    // libnm can create a client while the daemon is absent from the bus, so a non-null pointer
    // alone proves little.
    if (!nm_client_get_nm_running(client.get())) {
        throw PlatformException(QStringLiteral("NM_NOT_RUNNING"),
                                QStringLiteral("NetworkManager is not running"));
    }
    co_return client;
}

} // namespace wifi
