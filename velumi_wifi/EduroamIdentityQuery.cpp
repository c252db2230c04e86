#include "velumi_wifi/EduroamIdentityQuery.h"

#include "platform/PlatformException.h"
#include "platform/RunOnPool.h"
#include "platform/handles/GAsyncCall.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_wifi/EduroamConnection.h"

#include <NetworkManager.h>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// What a connection names by path, read from its settings on the UI thread.
struct ConnectionPaths {
    QString identity;
    QString caCert;
    QString clientCert;
    QString privateKey;
};

QString pathOf(const char* path) {
    return QString::fromUtf8(path ? path : "");
}

// The serial number of the first certificate in the PEM file; empty when it cannot be read.
QString certificateSerial(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const BioPtr file(BIO_new_file(name.constData(), "r"));
    if (!file) {
        return {};
    }
    const X509Ptr certificate(PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        return {};
    }
    const BignumPtr number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate.get()), nullptr));
    const OpenSslStringPtr hex(number ? BN_bn2hex(number.get()) : nullptr);
    return hex ? QString::fromLatin1(hex.get()) : QString();
}

QList<EduroamConnectionFacts> factsOf(const QList<ConnectionPaths>& connections) {
    QList<EduroamConnectionFacts> facts;
    for (const auto& connection : connections) {
        const auto present = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); };
        facts.append(EduroamConnectionFacts{.identity = connection.identity,
                                            .clientCertSerial = certificateSerial(connection.clientCert),
                                            .filesPresent = present(connection.caCert) &&
                                                            present(connection.clientCert) &&
                                                            present(connection.privateKey)});
    }
    return facts;
}

} // namespace

QCoro::Task<QList<EduroamConnectionFacts>>
wifi::queryEduroamConnections(std::chrono::milliseconds timeLimit) {
    GAsyncCall call([](GCancellable* cancellable, GAsyncReadyCallback callback,
                       gpointer data) { nm_client_new_async(cancellable, callback, data); },
                    timeLimit);
    const GAsyncCall::Outcome outcome = co_await call;
    GError* rawError = nullptr;
    const GObjectPtr<NMClient> client(nm_client_new_finish(outcome.result.get(), &rawError));
    const GErrorPtr error(rawError);
    if (!client) {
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
    if (!nm_client_get_nm_running(client.get())) {
        throw PlatformException(QStringLiteral("NM_NOT_RUNNING"),
                                QStringLiteral("NetworkManager is not running"));
    }

    QList<ConnectionPaths> eduroam;
    const GPtrArray* connections = nm_client_get_connections(client.get());
    for (guint i = 0; connections && i < connections->len; ++i) {
        auto* connection = NM_CONNECTION(connections->pdata[i]);
        if (!wifi::isEduroamConnection(connection)) {
            continue;
        }
        NMSetting8021x* eap = nm_connection_get_setting_802_1x(connection);
        if (!eap) {
            eduroam.append(ConnectionPaths{});
            continue;
        }
        // A certificate given as a blob instead of a path counts as missing: the installer writes files.
        constexpr auto byPath = NM_SETTING_802_1X_CK_SCHEME_PATH;
        ConnectionPaths paths{.identity = pathOf(nm_setting_802_1x_get_identity(eap))};
        if (nm_setting_802_1x_get_ca_cert_scheme(eap) == byPath) {
            paths.caCert = pathOf(nm_setting_802_1x_get_ca_cert_path(eap));
        }
        if (nm_setting_802_1x_get_client_cert_scheme(eap) == byPath) {
            paths.clientCert = pathOf(nm_setting_802_1x_get_client_cert_path(eap));
        }
        if (nm_setting_802_1x_get_private_key_scheme(eap) == byPath) {
            paths.privateKey = pathOf(nm_setting_802_1x_get_private_key_path(eap));
        }
        eduroam.append(std::move(paths));
    }
    // Files on disk, which may be slow (a network home): not on the UI thread.
    auto reading = runOnPool([eduroam] { return factsOf(eduroam); });
    co_return co_await std::move(reading);
}
