#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One desktop notification with at most one action button.
struct DesktopNotification {
    QString title;
    QString body;
    QString actionKey;   // the action's identifier; no button when empty
    QString actionLabel; // the button's text
};

// The desktop's notification server (org.freedesktop.Notifications) on the given session bus. The app's
// icon and desktop entry go with every notification, so the desktop shows and groups it as the app's.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    // `appId`: the desktop entry's name without ".desktop", also the icon's name.
    DesktopNotifications(QDBusConnection bus, QString appId, QObject* parent = nullptr);

    // Shows the notification and returns its id. Throws a PlatformException when no notification server
    // takes it.
    quint32 send(const DesktopNotification& notification);

signals:
    void actionInvoked(quint32 id, const QString& actionKey);
    void closed(quint32 id);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_appId;
};
