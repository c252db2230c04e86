#pragma once

#include "platform/handles/GLibPtr.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gio/gio.h>
#include <optional>
#include <sys/types.h>

// The settings of one connection as NetworkManager returns them (a{sa{sv}}).
class ConnectionSettings {
public:
    explicit ConnectionSettings(GVariantPtr settings);

    bool has(const char* setting, const char* key) const;
    std::optional<QString> text(const char* setting, const char* key) const;
    std::optional<QByteArray> bytes(const char* setting, const char* key) const;
    // A certificate or key given by path (NetworkManager's path scheme: "file://", the path, NUL);
    // empty for any other value.
    QString filePath(const char* setting, const char* key) const;
    std::optional<QStringList> texts(const char* setting, const char* key) const;
    std::optional<bool> boolean(const char* setting, const char* key) const;
    std::optional<quint32> uint32(const char* setting, const char* key) const;

private:
    GVariantPtr value(const char* setting, const char* key, const GVariantType* type) const;
    GVariantPtr m_settings;
};

// Talks to NetworkManager on the test's private system bus (DBUS_SYSTEM_BUS_ADDRESS), over a
// connection of its own, with blocking calls: the tests read back what the installer did.
class NmConnections {
public:
    NmConnections();

    QStringList connectionPaths() const;
    ConnectionSettings settings(const QString& path) const;
    ConnectionSettings secrets(const QString& path, const char* setting) const;
    bool unsaved(const QString& path) const;
    // Paths of the connections whose SSID is "eduroam".
    QStringList eduroamPaths() const;

    // Adds a saved connection: a{sa{sv}} in GVariant text format.
    QString addConnection(const QString& settingsText) const;
    // Adds a saved Wi-Fi connection with the given name and SSID.
    QString addWifiConnection(const QString& id, const QByteArray& ssid) const;
    void deleteConnection(const QString& path) const;
    void deleteAllConnections() const;

    // The process that serves NetworkManager on the bus.
    pid_t processId() const;

private:
    GVariantPtr call(const char* path, const char* interface, const char* method, GVariant* parameters,
                     const char* replyType, const char* destination = "org.freedesktop.NetworkManager") const;

    GObjectPtr<GDBusConnection> m_bus;
};
