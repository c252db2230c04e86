#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <functional>

// Shows a file in the desktop's file manager: the file manager's D-Bus interface
// (org.freedesktop.FileManager1 ShowItems, which opens the folder with the file selected), else the
// folder opened with xdg-open. Never throws; a failure is logged and answered with false.
class ShowInFolder {
public:
    // Starts a program and leaves it running; false when it could not be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    static bool startDetached(const QString& program, const QStringList& arguments);

    explicit ShowInFolder(QDBusConnection bus = QDBusConnection::sessionBus(),
                          Launcher launch = startDetached);

    // True when the file manager took the file, or xdg-open was started on its folder.
    QCoro::Task<bool> show(QString filePath);

private:
    QDBusConnection m_bus;
    Launcher m_launch;
};
