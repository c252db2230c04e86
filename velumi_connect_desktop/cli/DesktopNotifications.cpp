/*
 * Sends notifications to the desktop's server over D-Bus and passes the server's signals on as Qt
 * signals. The constructor subscribes before anything is sent, so no answer to a notification is
 * missed for want of a subscription. send() returns the server's id, which listeners need to tell
 * their notification from others.
 */
#include "velumi_connect_desktop/cli/DesktopNotifications.h"

#include "platform/PlatformException.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QString appId, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_appId(std::move(appId)) {
    m_bus.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

quint32 DesktopNotifications::send(const DesktopNotification& notification) {
    QStringList actions;
    // The server expects a flat list of key and label pairs, so an empty key leaves the list empty
    // and no button appears.
    if (!notification.actionKey.isEmpty()) {
        actions << notification.actionKey << notification.actionLabel;
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_appId},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    auto call = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
    // The explicit integer types matter: Qt derives the D-Bus signature from them, and the
    // server's method takes exactly these.
    call << QStringLiteral("velumi") << quint32(0) << m_appId << notification.title << notification.body
         << actions << hints << qint32(-1);
    // Blocks the calling thread for at most 10 seconds. A timeout, an error reply or a reply of
    // another type all make the reply invalid.
    const QDBusReply<quint32> reply = m_bus.call(call, QDBus::Block, 10000);
    if (!reply.isValid()) {
        throw PlatformException(
            QStringLiteral("NOTIFICATIONS_UNAVAILABLE"),
            QStringLiteral("The desktop's notification service did not take the notification: %1")
                .arg(reply.error().message()));
    }
    return reply.value();
}

// Passes on every id it receives without filtering, so the receiver has to compare it with the one
// from send().
void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
    emit actionInvoked(id, actionKey);
}

void DesktopNotifications::onClosed(uint id, uint /*reason*/) {
    emit closed(id);
}
