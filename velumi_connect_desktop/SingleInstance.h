#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// One running program per desktop session. The first instance owns the session-bus name of the
// application id (org.velumi.Connect) and serves the desktop's org.freedesktop.Application interface
// on the object path of that id (/org/velumi/Connect). A later start finds the name taken and hands
// over to the running instance instead of opening a second window: a URL it was started with (the
// web browser's sign-in redirect) through Open, otherwise Activate (raise the window). It then ends.
// It hands over only to this program: when another program (or another user's) holds the name, it
// runs on its own, without the name, and logs that. Open delivers the first URL of at most 8 KiB.
//
//   SingleInstance instance(appId);
//   if (instance.start(commandLine.url()) == SingleInstance::Role::handedOver)
//       return 0;
//   connect(&instance, &SingleInstance::activationRequested, ...);
//   connect(&instance, &SingleInstance::urlReceived, ...);
//
// startInBackground() does the same with the bus calls on a pool thread, so that the UI thread can
// build the window meanwhile (connecting to the bus and claiming the name take a few milliseconds).
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        // This is the running instance: it owns the name and receives what later starts hand over.
        first,
        // Another instance runs and took over the URL or the activation: this one ends.
        handedOver,
        // No session bus, another program holds the name, or the running instance did not answer:
        // this one runs on its own.
        alone,
    };

    // "/org/velumi/Connect" for "org.velumi.Connect".
    static QString objectPath(const QString& appId);

    // Without a bus, the session bus, connected by the first start.
    explicit SingleInstance(QString appId, std::optional<QDBusConnection> bus = std::nullopt,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands the URL (or the activation) over to the instance that holds it.
    Role start(const std::optional<QUrl>& url);
    // The same, with the bus calls on a pool thread; completes on the calling thread. The instance must
    // outlive it.
    QCoro::Task<Role> startInBackground(std::optional<QUrl> url);

    // The call a later start makes: Open with the URL, or Activate. True when the running instance
    // took it.
    bool handOver(const std::optional<QUrl>& url);

signals:
    // A later start asks for the window.
    void activationRequested();
    // A later start hands over a URL.
    void urlReceived(const QUrl& url);

private:
    // The bus calls of a start, on any thread; `adaptor` (this instance's object on the bus) is
    // registered when the name is claimed.
    Role claim(QObject* adaptor, const std::optional<QUrl>& url);
    // The start's outcome for the adaptor, on this instance's thread.
    Role settle(QObject* adaptor, Role role);
    QDBusConnection& bus();
    // Empty when the owner of the name is this program (the same executable, the same user);
    // otherwise what it is, for the log.
    QString foreignOwner();

    const QString m_appId;
    std::optional<QDBusConnection> m_bus;
    bool m_registered = false;
    QFuture<Role> m_claim;  // startInBackground()'s
    QString m_foreignOwner; // set by claim(), logged by settle()
};
