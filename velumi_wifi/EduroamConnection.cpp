/*
 * Builds the NetworkManager connection for eduroam in memory and recognises such connections by
 * their SSID. The builder adds one setting object after another to the connection and fills each
 * in place; the verification comes last because it also checks settings against each other. A
 * failure on the way throws, and the owning handle then frees the connection with all settings
 * added so far. Nothing here saves or activates the connection.
 */
#include "velumi_wifi/EduroamConnection.h"

#include "platform/PlatformException.h"

#include <QFile>

namespace {

// Takes over the GLib error only to read its text. With a null error the message ends after the
// colon, as in "NetworkManager does not accept the private key: ".
PlatformException settingError(const QString& what, const GErrorPtr& error) {
    return PlatformException(
        QStringLiteral("INSTALL_FAILED"),
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(error ? error->message : "")));
}

// The returned pointer is borrowed: the connection owns the setting, so it must not be freed and
// is valid only while the connection holds it. The cast is unchecked, so Setting and type must
// name the same class.
template <typename Setting>
Setting* addSetting(NMConnection* connection, GType type) {
    auto* setting = static_cast<NMSetting*>(g_object_new(type, nullptr));
    nm_connection_add_setting(connection, setting); // takes the reference
    return reinterpret_cast<Setting*>(setting);
}

} // namespace

namespace wifi {

GObjectPtr<NMConnection> buildEduroamConnection(const EduroamConnectionSettings& settings) {
    GObjectPtr<NMConnection> connection(nm_simple_connection_new());
    const QByteArray id = eduroam.toUtf8();

    auto* general = addSetting<NMSettingConnection>(connection.get(), NM_TYPE_SETTING_CONNECTION);
    // g_object_set copies the strings, so the temporary byte arrays need to live only until the
    // end of this statement. The final nullptr ends the property list.
    g_object_set(general, NM_SETTING_CONNECTION_ID, id.constData(), NM_SETTING_CONNECTION_UUID,
                 settings.uuid.toUtf8().constData(), NM_SETTING_CONNECTION_TYPE,
                 NM_SETTING_WIRELESS_SETTING_NAME, NM_SETTING_CONNECTION_AUTOCONNECT, TRUE, nullptr);
    // A connection without a permission entry is open to all users of the machine. This call
    // reports a refusal only through its return value, so the message is put together here.
    if (!nm_setting_connection_add_permission(general, "user", settings.userName.toUtf8().constData(),
                                              nullptr)) {
        throw PlatformException(
            QStringLiteral("INSTALL_FAILED"),
            QStringLiteral("The user name %1 cannot be given to NetworkManager").arg(settings.userName));
    }

    auto* wireless = addSetting<NMSettingWireless>(connection.get(), NM_TYPE_SETTING_WIRELESS);
    // An SSID is a run of bytes without a terminator: "eduroam" gives exactly 7. The setting takes
    // its own reference, and the handle releases this one.
    const std::unique_ptr<GBytes, GLibDeleter<&g_bytes_unref>> ssid(g_bytes_new(id.constData(), id.size()));
    g_object_set(wireless, NM_SETTING_WIRELESS_SSID, ssid.get(), NM_SETTING_WIRELESS_MODE,
                 NM_SETTING_WIRELESS_MODE_INFRA, nullptr);

    auto* security =
        addSetting<NMSettingWirelessSecurity>(connection.get(), NM_TYPE_SETTING_WIRELESS_SECURITY);
    // This key management needs an 802.1X setting in the same connection; without the one added
    // next, the verification would fail.
    g_object_set(security, NM_SETTING_WIRELESS_SECURITY_KEY_MGMT, "wpa-eap", nullptr);

    auto* eap = addSetting<NMSetting8021x>(connection.get(), NM_TYPE_SETTING_802_1X);
    nm_setting_802_1x_add_eap_method(eap, "tls");
    // The domain match ties the login to one server name. Without it, any server with a
    // certificate from the same CA would be accepted.
    g_object_set(eap, NM_SETTING_802_1X_IDENTITY, settings.identity.toUtf8().constData(),
                 NM_SETTING_802_1X_DOMAIN_MATCH, settings.serverName.toUtf8().constData(), nullptr);
    // Shared by all the calls below. It is still null before each of them, because the first
    // failure hands the error to an owning pointer and throws.
    GError* rawError = nullptr;
    // The path scheme stores the location and not the content, so the three files must stay in
    // place, readable by NetworkManager, for as long as the connection is used.
    if (!nm_setting_802_1x_set_ca_cert(eap, QFile::encodeName(settings.caCertPath).constData(),
                                       NM_SETTING_802_1X_CK_SCHEME_PATH, nullptr, &rawError)) {
        throw settingError(QStringLiteral("NetworkManager does not accept the CA certificate"),
                           GErrorPtr(rawError));
    }
    if (!nm_setting_802_1x_set_client_cert(eap, QFile::encodeName(settings.clientCertPath).constData(),
                                           NM_SETTING_802_1X_CK_SCHEME_PATH, nullptr, &rawError)) {
        throw settingError(QStringLiteral("NetworkManager does not accept the client certificate"),
                           GErrorPtr(rawError));
    }
    // The password is passed as a C string, so it would end at its first zero byte.
    if (!nm_setting_802_1x_set_private_key(eap, QFile::encodeName(settings.privateKeyPath).constData(),
                                           settings.privateKeyPassword.constData(),
                                           NM_SETTING_802_1X_CK_SCHEME_PATH, nullptr, &rawError)) {
        throw settingError(QStringLiteral("NetworkManager does not accept the private key"),
                           GErrorPtr(rawError));
    }
    // Flags 0: NetworkManager keeps the password itself, so no secret agent is needed to connect.
    g_object_set(eap, NM_SETTING_802_1X_PRIVATE_KEY_PASSWORD_FLAGS, NM_SETTING_SECRET_FLAG_NONE, nullptr);

    auto* ipv4 = addSetting<NMSettingIPConfig>(connection.get(), NM_TYPE_SETTING_IP4_CONFIG);
    g_object_set(ipv4, NM_SETTING_IP_CONFIG_METHOD, NM_SETTING_IP4_CONFIG_METHOD_AUTO, nullptr);
    auto* ipv6 = addSetting<NMSettingIPConfig>(connection.get(), NM_TYPE_SETTING_IP6_CONFIG);
    g_object_set(ipv6, NM_SETTING_IP_CONFIG_METHOD, NM_SETTING_IP6_CONFIG_METHOD_AUTO, nullptr);

    if (!nm_connection_verify(connection.get(), &rawError)) {
        throw settingError(QStringLiteral("The eduroam connection is not valid"), GErrorPtr(rawError));
    }
    return connection;
}

bool isEduroamConnection(NMConnection* connection) {
    NMSettingWireless* wireless = nm_connection_get_setting_wireless(connection);
    GBytes* ssid = wireless ? nm_setting_wireless_get_ssid(wireless) : nullptr;
    if (!ssid) {
        return false;
    }
    // The bytes have no terminator, hence the explicit size. The comparison is exact: "Eduroam"
    // and "eduroam-guest" both give false.
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(ssid, &size));
    return QByteArray(data, static_cast<qsizetype>(size)) == eduroam.toUtf8();
}

} // namespace wifi
