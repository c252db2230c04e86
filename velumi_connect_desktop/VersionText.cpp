/*
 * Joins a fixed prefix to whatever application version Qt holds when called.
 */
#include "velumi_connect_desktop/VersionText.h"

#include <QCoreApplication>

QString versionText() {
    return QStringLiteral("velumi ") + QCoreApplication::applicationVersion();
}
