#include "NmConnections.h"

#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace {
constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr const char* connectionInterface = "org.freedesktop.NetworkManager.Settings.Connection";
} // namespace

ConnectionSettings::ConnectionSettings(GVariantPtr settings)
    : m_settings(std::move(settings)) {}

GVariantPtr ConnectionSettings::value(const char* setting, const char* key, const GVariantType* type) const {
    const GVariantPtr group(g_variant_lookup_value(m_settings.get(), setting, G_VARIANT_TYPE_VARDICT));
    return GVariantPtr(group ? g_variant_lookup_value(group.get(), key, type) : nullptr);
}

bool ConnectionSettings::has(const char* setting, const char* key) const {
    return value(setting, key, nullptr) != nullptr;
}

std::optional<QString> ConnectionSettings::text(const char* setting, const char* key) const {
    const GVariantPtr v = value(setting, key, G_VARIANT_TYPE_STRING);
    return v ? std::optional(QString::fromUtf8(g_variant_get_string(v.get(), nullptr))) : std::nullopt;
}

std::optional<QByteArray> ConnectionSettings::bytes(const char* setting, const char* key) const {
    const GVariantPtr v = value(setting, key, G_VARIANT_TYPE_BYTESTRING);
    if (!v) {
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_variant_get_fixed_array(v.get(), &size, 1));
    return QByteArray(data, static_cast<qsizetype>(size));
}

QString ConnectionSettings::filePath(const char* setting, const char* key) const {
    const std::optional<QByteArray> value = bytes(setting, key);
    if (!value || !value->startsWith("file://") || !value->endsWith('\0')) {
        return {};
    }
    return QFile::decodeName(value->mid(7).chopped(1));
}

std::optional<QStringList> ConnectionSettings::texts(const char* setting, const char* key) const {
    const GVariantPtr v = value(setting, key, G_VARIANT_TYPE_STRING_ARRAY);
    if (!v) {
        return std::nullopt;
    }
    QStringList list;
    gsize size = 0;
    const std::unique_ptr<const gchar*, GLibDeleter<&g_free>> items(g_variant_get_strv(v.get(), &size));
    for (gsize i = 0; i < size; ++i) {
        list << QString::fromUtf8(items.get()[i]);
    }
    return list;
}

std::optional<bool> ConnectionSettings::boolean(const char* setting, const char* key) const {
    const GVariantPtr v = value(setting, key, G_VARIANT_TYPE_BOOLEAN);
    return v ? std::optional<bool>(g_variant_get_boolean(v.get())) : std::nullopt;
}

std::optional<quint32> ConnectionSettings::uint32(const char* setting, const char* key) const {
    const GVariantPtr v = value(setting, key, G_VARIANT_TYPE_UINT32);
    return v ? std::optional<quint32>(g_variant_get_uint32(v.get())) : std::nullopt;
}

NmConnections::NmConnections() {
    const char* address = g_getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address) {
        throw std::runtime_error("DBUS_SYSTEM_BUS_ADDRESS is not set: run the test with a NetworkManager of "
                                 "its own (with-test-env --real-nm)");
    }
    GError* error = nullptr;
    m_bus.reset(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    const GErrorPtr owned(error);
    if (!m_bus) {
        throw std::runtime_error(std::string("cannot reach the test's system bus: ") + error->message);
    }
}

GVariantPtr NmConnections::call(const char* path, const char* interface, const char* method,
                                GVariant* parameters, const char* replyType, const char* destination) const {
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(m_bus.get(), destination, path, interface, method,
                                                  parameters, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error));
    const GErrorPtr owned(error);
    if (!reply) {
        throw std::runtime_error(std::string(method) + " failed: " + error->message);
    }
    return reply;
}

QStringList NmConnections::connectionPaths() const {
    const GVariantPtr reply = call(settingsPath, settingsInterface, "ListConnections", nullptr, "(ao)");
    QStringList paths;
    GVariantIter* iter = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(ao)", &iter);
    while (g_variant_iter_next(iter, "&o", &path)) {
        paths << QString::fromUtf8(path);
    }
    g_variant_iter_free(iter);
    return paths;
}

ConnectionSettings NmConnections::settings(const QString& path) const {
    const GVariantPtr reply =
        call(path.toUtf8().constData(), connectionInterface, "GetSettings", nullptr, "(a{sa{sv}})");
    return ConnectionSettings(GVariantPtr(g_variant_get_child_value(reply.get(), 0)));
}

ConnectionSettings NmConnections::secrets(const QString& path, const char* setting) const {
    const GVariantPtr reply = call(path.toUtf8().constData(), connectionInterface, "GetSecrets",
                                   g_variant_new("(s)", setting), "(a{sa{sv}})");
    return ConnectionSettings(GVariantPtr(g_variant_get_child_value(reply.get(), 0)));
}

bool NmConnections::unsaved(const QString& path) const {
    const GVariantPtr reply = call(path.toUtf8().constData(), "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", connectionInterface, "Unsaved"), "(v)");
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    const GVariantPtr value(boxed);
    return g_variant_get_boolean(value.get());
}

QStringList NmConnections::eduroamPaths() const {
    QStringList paths;
    for (const QString& path : connectionPaths()) {
        if (settings(path).bytes("802-11-wireless", "ssid") == QByteArray("eduroam")) {
            paths << path;
        }
    }
    return paths;
}

QString NmConnections::addWifiConnection(const QString& id, const QByteArray& ssid) const {
    // Not b'...': that text form adds a NUL to the bytes.
    QStringList bytes;
    for (const char byte : ssid) {
        bytes << QStringLiteral("byte %1").arg(static_cast<unsigned char>(byte));
    }
    return addConnection(QStringLiteral("{'connection': {'id': <'%1'>, 'type': <'802-11-wireless'>},"
                                        " '802-11-wireless': {'ssid': <[%2]>}}")
                             .arg(id, bytes.join(QStringLiteral(", "))));
}

QString NmConnections::addConnection(const QString& settingsText) const {
    GError* error = nullptr;
    GVariant* settings = g_variant_parse(G_VARIANT_TYPE("a{sa{sv}}"), settingsText.toUtf8().constData(),
                                         nullptr, nullptr, &error);
    const GErrorPtr owned(error);
    if (!settings) {
        throw std::runtime_error(std::string("bad connection settings: ") + error->message);
    }
    const GVariantPtr reply =
        call(settingsPath, settingsInterface, "AddConnection", g_variant_new_tuple(&settings, 1), "(o)");
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return QString::fromUtf8(path);
}

void NmConnections::deleteConnection(const QString& path) const {
    call(path.toUtf8().constData(), connectionInterface, "Delete", nullptr, "()");
}

void NmConnections::deleteAllConnections() const {
    for (const QString& path : connectionPaths()) {
        deleteConnection(path);
    }
}

pid_t NmConnections::processId() const {
    const GVariantPtr reply =
        call("/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
             g_variant_new("(s)", "org.freedesktop.NetworkManager"), "(u)", "org.freedesktop.DBus");
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    return static_cast<pid_t>(pid);
}
