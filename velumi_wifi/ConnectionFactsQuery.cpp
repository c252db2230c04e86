#include "velumi_wifi/ConnectionFactsQuery.h"

#include "platform/PlatformException.h"
#include "platform/RunOnPool.h"
#include "platform/handles/GAsyncCall.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_wifi/CaFile.h"
#include "velumi_wifi/EduroamConnection.h"
#include "velumi_wifi/NetworkManagerClient.h"

#include <NetworkManager.h>
#include <QCoroFuture>
#include <QFile>
#include <QScopeGuard>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

QString currentUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

wifi::FileFacts fileFacts(const QString& path, const QString& appPath) {
    wifi::FileFacts facts;
    facts.path = path;
    if (path.isEmpty()) {
        return facts;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    facts.exists = ::stat(name.constData(), &info) == 0;
    facts.readableByUser = facts.exists && ::access(name.constData(), R_OK) == 0;
    facts.privateToUser = facts.exists && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    facts.writtenByApp = path == appPath;
    return facts;
}

QDateTime timeOf(const ASN1_TIME* time) {
    struct tm parts {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1) {
        return {};
    }
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

QString serialHexOf(X509* certificate) {
    const BignumPtr number(ASN1_INTEGER_to_BN(X509_get_serialNumber(certificate), nullptr));
    const OpenSslStringPtr hex(number ? BN_bn2hex(number.get()) : nullptr);
    return QString::fromLatin1(hex ? hex.get() : "");
}

int copyPassword(char* buffer, int size, int, void* password) {
    const auto* given = static_cast<const QByteArray*>(password);
    if (given->size() > size) {
        return -1;
    }
    std::memcpy(buffer, given->constData(), static_cast<std::size_t>(given->size()));
    return static_cast<int>(given->size());
}

// Reads the client certificate and opens the key with the password; the password is wiped after.
void inspectCertificateAndKey(wifi::ConnectionFacts& facts, std::optional<QByteArray> password) {
    const auto wipe = qScopeGuard([&password] {
        if (password) {
            OPENSSL_cleanse(password->data(), password->size());
        }
    });
    const QByteArray certificatePem =
        facts.clientCert.readableByUser ? readFile(facts.clientCert.path) : QByteArray();
    const BioPtr certificateInput(
        BIO_new_mem_buf(certificatePem.constData(), static_cast<int>(certificatePem.size())));
    const X509Ptr certificate(
        certificateInput ? PEM_read_bio_X509(certificateInput.get(), nullptr, nullptr, nullptr) : nullptr);
    if (certificate) {
        facts.certificate = wifi::ClientCertificateFacts{
            .serialHex = serialHexOf(certificate.get()),
            .notBefore = timeOf(X509_get0_notBefore(certificate.get())),
            .notAfter = timeOf(X509_get0_notAfter(certificate.get())),
        };
    }
    QByteArray keyPem = facts.privateKey.readableByUser ? readFile(facts.privateKey.path) : QByteArray();
    const auto wipeKey = qScopeGuard([&keyPem] { OPENSSL_cleanse(keyPem.data(), keyPem.size()); });
    if (!certificate || keyPem.isEmpty()) {
        facts.key = wifi::KeyVerdict::unreadable;
    } else if (!password || password->isEmpty()) {
        facts.key = wifi::KeyVerdict::noStoredPassword;
    } else {
        const BioPtr keyInput(BIO_new_mem_buf(keyPem.constData(), static_cast<int>(keyPem.size())));
        QByteArray& given = *password;
        const EvpPkeyPtr key(
            keyInput ? PEM_read_bio_PrivateKey(keyInput.get(), nullptr, &copyPassword, &given) : nullptr);
        if (!key) {
            facts.key = wifi::KeyVerdict::wrongPassword;
        } else {
            facts.key = X509_check_private_key(certificate.get(), key.get()) == 1
                            ? wifi::KeyVerdict::opensAndMatches
                            : wifi::KeyVerdict::doesNotMatch;
        }
    }
    ERR_clear_error();
}

QString pathOf(NMSetting8021xCKScheme scheme, const char* path) {
    return scheme == NM_SETTING_802_1X_CK_SCHEME_PATH ? text(path) : QString();
}

wifi::ConnectionFacts settingsOf(NMConnection* connection, const WifiFileStore& store) {
    wifi::ConnectionFacts facts;
    facts.uuid = text(nm_connection_get_uuid(connection));
    facts.id = text(nm_connection_get_id(connection));
    if (NMSettingConnection* general = nm_connection_get_setting_connection(connection)) {
        for (guint i = 0; i < nm_setting_connection_get_num_permissions(general); ++i) {
            const char* type = nullptr;
            const char* item = nullptr;
            if (nm_setting_connection_get_permission(general, i, &type, &item, nullptr) &&
                qstrcmp(type, "user") == 0) {
                facts.permittedUsers << text(item);
            } else {
                ++facts.otherPermissions;
            }
        }
    }
    if (NMSettingWirelessSecurity* security = nm_connection_get_setting_wireless_security(connection)) {
        facts.keyManagement = text(nm_setting_wireless_security_get_key_mgmt(security));
    }
    WifiFileStore::Files appFiles;
    try {
        appFiles = store.filesOf(facts.uuid);
    } catch (const PlatformException&) {
        // Not a UUID the installer would use: none of its files either.
    }
    NMSetting8021x* eap = nm_connection_get_setting_802_1x(connection);
    if (!eap) {
        return facts;
    }
    for (guint i = 0; i < nm_setting_802_1x_get_num_eap_methods(eap); ++i) {
        facts.eapMethods << text(nm_setting_802_1x_get_eap_method(eap, i));
    }
    facts.identity = text(nm_setting_802_1x_get_identity(eap));
    facts.domainMatch = text(nm_setting_802_1x_get_domain_match(eap));
    facts.usesCaPath = nm_setting_802_1x_get_ca_path(eap) != nullptr;
    facts.caCert =
        fileFacts(pathOf(nm_setting_802_1x_get_ca_cert_scheme(eap), nm_setting_802_1x_get_ca_cert_path(eap)),
                  appFiles.caCert);
    facts.clientCert = fileFacts(
        pathOf(nm_setting_802_1x_get_client_cert_scheme(eap), nm_setting_802_1x_get_client_cert_path(eap)),
        appFiles.clientCert);
    facts.privateKey = fileFacts(
        pathOf(nm_setting_802_1x_get_private_key_scheme(eap), nm_setting_802_1x_get_private_key_path(eap)),
        appFiles.privateKey);
    return facts;
}

} // namespace

namespace wifi {

QCoro::Task<NetworkManagerFacts> queryConnectionFacts(WifiFileStore files,
                                                      std::chrono::milliseconds timeLimit) {
    auto connecting = connectToNetworkManager(timeLimit);
    const GObjectPtr<NMClient> client = co_await std::move(connecting);

    NetworkManagerFacts facts;
    facts.version = text(nm_client_get_version(client.get()));
    facts.userName = currentUserName();

    // References of our own: the client's lists may change while the secrets are asked for.
    std::vector<GObjectPtr<NMRemoteConnection>> eduroam;
    const GPtrArray* connections = nm_client_get_connections(client.get());
    for (guint i = 0; connections && i < connections->len; ++i) {
        auto* connection = static_cast<NMRemoteConnection*>(connections->pdata[i]);
        if (isEduroamConnection(NM_CONNECTION(connection))) {
            eduroam.push_back(refObject(connection));
        }
    }
    const GPtrArray* active = nm_client_get_active_connections(client.get());
    for (const GObjectPtr<NMRemoteConnection>& connection : eduroam) {
        ConnectionFacts connectionFacts = settingsOf(NM_CONNECTION(connection.get()), files);
        for (guint i = 0; active && i < active->len; ++i) {
            auto* activation = static_cast<NMActiveConnection*>(active->pdata[i]);
            if (text(nm_active_connection_get_uuid(activation)) == connectionFacts.uuid) {
                connectionFacts.activeState = static_cast<int>(nm_active_connection_get_state(activation));
                connectionFacts.activeStateReason =
                    static_cast<int>(nm_active_connection_get_state_reason(activation));
            }
        }

        GAsyncCall secretsCall(
            [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
                nm_remote_connection_get_secrets_async(connection.get(), NM_SETTING_802_1X_SETTING_NAME,
                                                       cancellable, callback, data);
            },
            timeLimit);
        const GAsyncCall::Outcome secretsOutcome = co_await secretsCall;
        GError* secretsError = nullptr;
        const GVariantPtr secrets(nm_remote_connection_get_secrets_finish(
            connection.get(), secretsOutcome.result.get(), &secretsError));
        const GErrorPtr ignored(secretsError); // no secrets stored: the verdict says so
        std::optional<QByteArray> password;
        if (secrets) {
            const GVariantPtr eapSecrets(g_variant_lookup_value(secrets.get(), NM_SETTING_802_1X_SETTING_NAME,
                                                                G_VARIANT_TYPE_VARDICT));
            const GVariantPtr value(
                eapSecrets ? g_variant_lookup_value(eapSecrets.get(), NM_SETTING_802_1X_PRIVATE_KEY_PASSWORD,
                                                    G_VARIANT_TYPE_STRING)
                           : nullptr);
            if (value) {
                gsize size = 0;
                const char* stored = g_variant_get_string(value.get(), &size);
                password = QByteArray(stored, static_cast<qsizetype>(size));
            }
        }
        // Reading the files and opening the key take a while: on a pool thread.
        auto inspecting = runOnPool(
            [connectionFacts = std::move(connectionFacts), password = std::move(password)]() mutable {
                if (connectionFacts.caCert.readableByUser) {
                    connectionFacts.caFileFault = caFileOrderFault(readFile(connectionFacts.caCert.path));
                }
                inspectCertificateAndKey(connectionFacts, std::move(password));
                return connectionFacts;
            });
        facts.eduroam.push_back(co_await std::move(inspecting));
    }

    const GPtrArray* devices = nm_client_get_devices(client.get());
    for (guint i = 0; devices && i < devices->len; ++i) {
        auto* device = static_cast<NMDevice*>(devices->pdata[i]);
        if (!NM_IS_DEVICE_WIFI(device)) {
            continue;
        }
        NMActiveConnection* activation = nm_device_get_active_connection(device);
        facts.wifiDevices.push_back(WifiDeviceFacts{
            .interface = text(nm_device_get_iface(device)),
            .state = static_cast<int>(nm_device_get_state(device)),
            .stateReason = static_cast<int>(nm_device_get_state_reason(device)),
            .activeConnectionUuid = activation ? text(nm_active_connection_get_uuid(activation)) : QString(),
        });
    }
    co_return facts;
}

} // namespace wifi
