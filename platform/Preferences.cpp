#include "platform/Preferences.h"

#include "BuildConfig.h"
#include "platform/PlatformException.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

Preferences::Preferences()
    : Preferences(defaultFilePath()) {}

Preferences::Preferences(QString filePath)
    : m_filePath(std::move(filePath)) {}

QString Preferences::defaultFilePath() {
    // GenericConfigLocation is $XDG_CONFIG_HOME, or ~/.config when it is not set.
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configHome)
        .filePath(QString::fromUtf8(BuildConfig::appId) + QStringLiteral("/preferences.ini"));
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // The INI format keeps every value as text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

void Preferences::setBool(const QString& key, bool value) {
    setValue(key, value);
}

void Preferences::setString(const QString& key, const QString& value) {
    setValue(key, value);
}

void Preferences::setValue(const QString& key, const QVariant& value) {
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw PlatformException(
            QStringLiteral("PREFERENCES_NOT_SAVED"),
            QStringLiteral("The preference \"%1\" could not be saved to %2").arg(key, m_filePath));
    }
}
