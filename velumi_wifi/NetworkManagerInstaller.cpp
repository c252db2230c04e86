/*
 * Carries out the installer channel's two calls against NetworkManager. An install connects,
 * checks the version, writes the certificates and the encrypted key on a pool thread, has
 * NetworkManager save a connection that points at those files, and only then deletes older eduroam
 * connections. A removal connects and deletes every eduroam connection it finds. One UUID names
 * both a connection and its files, which is how the files are found again later. Each wait for
 * NetworkManager goes through GAsyncCall with the same time limit, and a refusal or a timeout ends
 * as a PlatformException.
 */
#include "velumi_wifi/NetworkManagerInstaller.h"

#include "platform/PlatformException.h"
#include "platform/RunOnPool.h"
#include "platform/handles/GAsyncCall.h"
#include "velumi_wifi/CaFile.h"
#include "velumi_wifi/EduroamConnection.h"
#include "velumi_wifi/PrivateKeyEncryption.h"
#include "velumi_wifi/WifiChannel.h"

#include <NetworkManager.h>
#include <QCoroFuture>
#include <QScopeGuard>
#include <QStringList>
#include <openssl/crypto.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// Defined here because the header only declares it; code that includes the header therefore needs
// no libnm types.
struct NetworkManagerInstaller::Client {
    GObjectPtr<NMClient> nm;
};

namespace {

const QString notRunning = QStringLiteral("NetworkManager is not running");

// Accepts a null error, so a libnm call that fails without setting one still yields a message.
QString errorText(const GErrorPtr& error) {
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

PlatformException noAnswer(std::chrono::milliseconds timeLimit) {
    return PlatformException(
        QStringLiteral("NM_NOT_RESPONDING"),
        QStringLiteral("NetworkManager is not responding (no answer within %1 ms)").arg(timeLimit.count()));
}

// NetworkManager matches the RADIUS server's name (domain-match) from 1.24 on; an older one would
// ignore the setting and accept any server the CA vouches for.
constexpr int minimumMajor = 1;
constexpr int minimumMinor = 24;

// Compares major and minor only. A version that cannot be parsed is refused like an old one, since
// nothing then shows that the server's name would be checked.
void requireDomainMatch(NMClient* client) {
    const QString version = QString::fromUtf8(nm_client_get_version(client));
    const QStringList parts = version.split(QLatin1Char('.'));
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.value(0).toInt(&majorOk);
    // Cuts a suffix off the minor part: "1.24-rc1" splits into "1" and "24-rc1", which gives 24.
    // With no second part, value(1) is an empty string, toInt fails and the version counts as
    // unknown.
    const int minor = parts.value(1).section(QLatin1Char('-'), 0, 0).toInt(&minorOk);
    if (!majorOk || !minorOk) {
        throw PlatformException(wifi_module::networkManagerTooOld,
                                QStringLiteral("NetworkManager does not tell its version (\"%1\"), so it "
                                               "cannot be known to check the RADIUS server's name")
                                    .arg(version.left(64)));
    }
    // The minor number matters only within major version 1: 1.22.10 is refused, 1.24.0 passes, and
    // so does 2.0 although its minor number is below 24.
    if (major < minimumMajor || (major == minimumMajor && minor < minimumMinor)) {
        throw PlatformException(
            wifi_module::networkManagerTooOld,
            QStringLiteral("NetworkManager %1 is too old: the eduroam connection needs %2.%3 or later, "
                           "which checks the RADIUS server's name (domain-match)")
                .arg(version)
                .arg(minimumMajor)
                .arg(minimumMinor));
    }
}

// NetworkManager reads a private connection's files itself and refuses one larger than this.
void requireBlobSize(const QByteArray& content, const QString& what) {
    // A file of exactly the maximum size passes; one byte more is refused.
    if (content.size() > wifi::maxConnectionFileSize) {
        throw PlatformException(QStringLiteral("INVALID_ARGUMENTS"),
                                QStringLiteral("The %1 takes %2 bytes, more than the %3 bytes NetworkManager "
                                               "accepts for a connection's file")
                                    .arg(what)
                                    .arg(content.size())
                                    .arg(wifi::maxConnectionFileSize));
    }
}

// Gives the name of the effective user, the one the connection is built for. getpwuid returns null
// for a uid without an account entry, and without a name there is no user to tie the connection
// to, so the install fails.
QString currentUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    if (!entry || !entry->pw_name) {
        throw PlatformException(QStringLiteral("INSTALL_FAILED"),
                                QStringLiteral("The current user (uid %1) has no name").arg(::geteuid()));
    }
    // The entry lives in static storage that a later lookup may overwrite, so the name is copied
    // out at once.
    return QString::fromLocal8Bit(entry->pw_name);
}

} // namespace

NetworkManagerInstaller::NetworkManagerInstaller(WifiFileStore files, std::chrono::milliseconds timeLimit,
                                                 wifi_module::Log log)
    : m_files(std::move(files))
    , m_timeLimit(timeLimit)
    , m_log(log) {}

// The installer is a local of this coroutine and each operation is awaited before returning, so
// the object outlives the member coroutines that use its fields across their suspensions.
QCoro::Task<QVariant> NetworkManagerInstaller::handleMethodCall(MethodCall call, wifi_module::Log log) {
    const NetworkManagerInstaller installer(WifiFileStore(WifiFileStore::defaultDirectory()),
                                            defaultTimeLimit, log);
    if (call.method == wifi_channel::install) {
        // The arguments are read before install() starts, so a missing text fails the call without
        // contacting NetworkManager or touching a file.
        const bool installed = co_await installer.install(WifiCredentials::fromMethodCall(call));
        co_return QVariant(installed);
    }
    if (call.method == wifi_channel::removeWifi) {
        co_await installer.removeWifi();
        co_return QVariant();
    }
    throw PlatformException(QStringLiteral("NOT_IMPLEMENTED"),
                            QStringLiteral("The Wi-Fi installer has no method %1").arg(call.method));
}

QCoro::Task<NetworkManagerInstaller::Client> NetworkManagerInstaller::connect() const {
    GAsyncCall call([](GCancellable* cancellable, GAsyncReadyCallback callback,
                       gpointer data) { nm_client_new_async(cancellable, callback, data); },
                    m_timeLimit);
    const GAsyncCall::Outcome outcome = co_await call;
    GError* rawError = nullptr;
    GObjectPtr<NMClient> client(nm_client_new_finish(outcome.result.get(), &rawError));
    const GErrorPtr error(rawError);
    if (!client) {
        // The time limit explains the failure only when no client came back; otherwise the error
        // text from the bus is reported.
        if (outcome.timedOut) {
            throw noAnswer(m_timeLimit);
        }
        throw PlatformException(
            QStringLiteral("NM_NOT_RUNNING"),
            QStringLiteral("%1 (the system bus cannot be reached: %2)").arg(notRunning, errorText(error)));
    }
    if (!nm_client_get_nm_running(client.get())) {
        throw PlatformException(QStringLiteral("NM_NOT_RUNNING"), notRunning);
    }
    co_return Client{std::move(client)};
}

// The order protects what the user already has: nothing is written before the version check, and
// no older connection is deleted before NetworkManager has saved the new one.
QCoro::Task<bool> NetworkManagerInstaller::install(WifiCredentials credentials) const {
    const Client client = co_await connect();
    requireDomainMatch(client.nm.get());

    const GCharPtr newUuid(nm_utils_uuid_generate());
    const QString uuid = QString::fromLatin1(newUuid.get());
    // The guard declared next runs however this coroutine ends: by return, by an exception, or by
    // being destroyed while suspended.
    QByteArray password = wifi::newKeyPassword();
    const auto forgetPassword =
        qScopeGuard([&password] { OPENSSL_cleanse(password.data(), password.size()); });
    // The key's encryption and the files' sync to disk take a while: on a pool thread, with copies of
    // what they need (this coroutine may be gone before they end).
    auto writing =
        runOnPool([store = m_files, uuid, caCert = credentials.caCert.toUtf8(),
                   clientCert = credentials.clientCert.toUtf8(), privateKey = credentials.privateKey.toUtf8(),
                   password = QByteArray(password.constData(), password.size())]() mutable {
            // The plain key and the password go from memory once the encrypted key is written.
            const auto forget = qScopeGuard([&password, &privateKey] {
                // data() detaches a QByteArray that shares its block, and the overwrite would then
                // hit only the fresh copy. The capture therefore makes a deep copy of the
                // password, and the lambda is mutable so that its captures can be overwritten
                // here.
                OPENSSL_cleanse(password.data(), password.size());
                OPENSSL_cleanse(privateKey.data(), privateKey.size());
            });
            // The bundle's order stays in the profile; the file starts with the root (see CaFile.h).
            const QByteArray caFile = wifi::caFileFor(caCert);
            // Both size checks come before store.write, so a file that is too large is refused
            // with nothing written.
            requireBlobSize(clientCert, QStringLiteral("client certificate"));
            const QByteArray key = wifi::encryptPrivateKey(privateKey, password);
            // The encrypted text is measured, not the profile's key, because that is what the file
            // will hold.
            requireBlobSize(key, QStringLiteral("private key"));
            return store.write(uuid, caFile, clientCert, key);
        });
    const WifiFileStore::Files files = co_await std::move(writing);
    // The files exist from here on. Whatever fails inside this block, be it the user lookup,
    // building the connection or NetworkManager's answer, must take them away again.
    try {
        const GObjectPtr<NMConnection> connection = wifi::buildEduroamConnection({
            .uuid = uuid,
            .identity = credentials.identity,
            .serverName = credentials.serverName,
            .caCertPath = files.caCert,
            .clientCertPath = files.clientCert,
            .privateKeyPath = files.privateKey,
            .privateKeyPassword = password,
            .userName = currentUserName(),
        });
        GAsyncCall call(
            [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
                // TRUE asks NetworkManager to save the connection to disk, so it survives a
                // restart. Capturing by reference works because client and connection live in the
                // coroutine's frame until the call has been awaited.
                nm_client_add_connection_async(client.nm.get(), connection.get(), TRUE, cancellable, callback,
                                               data);
            },
            m_timeLimit);
        const GAsyncCall::Outcome outcome = co_await call;
        GError* rawError = nullptr;
        const GObjectPtr<NMRemoteConnection> added(
            nm_client_add_connection_finish(client.nm.get(), outcome.result.get(), &rawError));
        const GErrorPtr error(rawError);
        if (!added) {
            if (outcome.timedOut) {
                throw noAnswer(m_timeLimit);
            }
            throw PlatformException(QStringLiteral("INSTALL_FAILED"),
                                    QStringLiteral("NetworkManager did not save the eduroam connection: %1")
                                        .arg(errorText(error)));
        }
    } catch (...) {
        // C++ does not allow co_await in a handler, so this removal runs directly on the current
        // thread and not through runOnPool.
        m_files.remove(uuid);
        throw;
    }
    m_log(LogLevel::INFO, QStringLiteral("NetworkManager saved the eduroam connection %1").arg(uuid),
          CallerLocation::current());

    // The new connection is in place; earlier ones would compete with it.
    try {
        // A std::exception from this cleanup is only logged: the requested connection is already
        // saved, and failing the call now would tell the caller otherwise.
        co_await removeEduroamConnections(client, uuid);
    } catch (const std::exception& error) {
        m_log(LogLevel::WARNING,
              QStringLiteral("An earlier eduroam connection is left: %1").arg(error.what()),
              CallerLocation::current());
    }
    co_return true;
}

QCoro::Task<> NetworkManagerInstaller::removeWifi() const {
    const Client client = co_await connect();
    // With no UUID to keep, every eduroam connection the client lists is deleted. If one of them
    // cannot be, this call throws and the success line below is not logged.
    const int removed = co_await removeEduroamConnections(client, QString());
    m_log(LogLevel::INFO, QStringLiteral("Removed %1 eduroam connection(s)").arg(removed),
          CallerLocation::current());
}

// Collects the matching connections first, then deletes them one after another, going on after a
// failure and reporting all failures together at the end. The client is taken by reference, so the
// caller must keep it alive until the task is done; both callers hold it in a local while they
// await.
QCoro::Task<int> NetworkManagerInstaller::removeEduroamConnections(const Client& client,
                                                                   QString keepUuid) const {
    // References of our own: the client's list changes while the deletions run.
    std::vector<GObjectPtr<NMRemoteConnection>> doomed;
    // The array belongs to the client and must not be freed here.
    const GPtrArray* connections = nm_client_get_connections(client.nm.get());
    for (guint i = 0; connections && i < connections->len; ++i) {
        auto* connection = static_cast<NMRemoteConnection*>(connections->pdata[i]);
        if (wifi::isEduroamConnection(NM_CONNECTION(connection)) &&
            QString::fromUtf8(nm_connection_get_uuid(NM_CONNECTION(connection))) != keepUuid) {
            doomed.push_back(refObject(connection));
        }
    }

    QStringList failures;
    for (const GObjectPtr<NMRemoteConnection>& connection : doomed) {
        // Copied before the deletion, because the UUID is needed afterwards for the files and for
        // a failure message.
        const QString uuid = QString::fromUtf8(nm_connection_get_uuid(NM_CONNECTION(connection.get())));
        GAsyncCall call(
            [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
                nm_remote_connection_delete_async(connection.get(), cancellable, callback, data);
            },
            m_timeLimit);
        const GAsyncCall::Outcome outcome = co_await call;
        GError* rawError = nullptr;
        const bool deleted =
            nm_remote_connection_delete_finish(connection.get(), outcome.result.get(), &rawError);
        const GErrorPtr error(rawError);
        if (!deleted) {
            failures << (outcome.timedOut
                             ? QStringLiteral("%1: no answer within %2 ms").arg(uuid).arg(m_timeLimit.count())
                             : QStringLiteral("%1: %2").arg(uuid, errorText(error)));
            // Skips the file removal: a connection that is still there still refers to its files.
            continue;
        }
        try {
            auto removing = runOnPool([store = m_files, uuid] { store.remove(uuid); });
            co_await std::move(removing);
        } catch (const PlatformException&) {
            // Not a UUID of ours: no files of ours either.
        }
    }
    // Pruning spares a single UUID, so after a failed deletion it would take the files of a
    // connection that remains. With three connections and one refusal, two go with their files,
    // the third keeps its own, and the exception names it.
    if (failures.isEmpty()) {
        // No eduroam connection is left but the kept one: nor are files of one.
        auto pruning = runOnPool([store = m_files, keepUuid] { store.removeAllBut(keepUuid); });
        co_await std::move(pruning);
    }
    if (!failures.isEmpty()) {
        throw PlatformException(QStringLiteral("REMOVE_FAILED"),
                                QStringLiteral("NetworkManager did not remove the eduroam connection(s) %1")
                                    .arg(failures.join(QStringLiteral("; "))));
    }
    // Reached only without failures, so the number collected is also the number deleted.
    co_return static_cast<int>(doomed.size());
}
