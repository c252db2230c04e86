#include "velumi_wifi/EduroamIdentityQuery.h"

#include "platform/RunOnPool.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_wifi/EduroamConnection.h"
#include "velumi_wifi/NetworkManagerClient.h"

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
    auto connecting = connectToNetworkManager(timeLimit);
    const GObjectPtr<NMClient> client = co_await std::move(connecting);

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
        ConnectionPaths paths;
        paths.identity = pathOf(nm_setting_802_1x_get_identity(eap));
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
