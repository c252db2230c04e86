/*
 * Keeps settings in an INI file, with two ways to write. The set methods write at once and throw
 * on failure; the save methods record the value in a process-wide table and leave the file to a
 * pool thread, which only logs a failure. Reads consult that table first and then the file, so a
 * saved value is visible immediately. Two mutexes keep this consistent: one guards the table, the
 * other lets one write run at a time, and code that needs both takes the writing mutex first.
 */
#include "platform/Preferences.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVariant>
#include <map>
#include <mutex>
#include <utility>

namespace {

// The values being saved in the background, by file and key, with the number of their save: what the
// reads of this process see until the file has them.
struct BackgroundSaves {
    std::mutex mutex;
    std::map<std::pair<QString, QString>, std::pair<QVariant, quint64>> values;
    // Numbers each background save, so that a task can tell the value it wrote from a newer one
    // under the same key, even when the two are equal. Guarded by mutex.
    quint64 saves = 0;
    // Held while a file is written: one write at a time, so an older value cannot land after a newer one.
    std::mutex writing;
};

BackgroundSaves& backgroundSaves() {
    // One table for the process: Preferences objects with the same file path see each other's
    // pending values.
    static BackgroundSaves saves;
    return saves;
}

} // namespace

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

QVariant Preferences::value(const QString& key) const {
    {
        auto& saves = backgroundSaves();
        const std::lock_guard lock(saves.mutex);
        // A pending value comes back with its original type, a bool as a bool, while the file
        // gives text; getBool() accepts both for this reason.
        if (const auto saving = saves.values.find({m_filePath, key}); saving != saves.values.end()) {
            return saving->second.first;
        }
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    return settings.value(key);
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const QVariant value = this->value(key);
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
    // Other text, such as "1" or "yes", and a missing key count as not set.
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const QVariant value = this->value(key);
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

void Preferences::saveBool(const QString& key, bool value) {
    saveValue(key, value);
}

void Preferences::saveString(const QString& key, const QString& value) {
    saveValue(key, value);
}

void Preferences::saveValue(const QString& key, const QVariant& value) {
    auto& saves = backgroundSaves();
    {
        const std::lock_guard lock(saves.mutex);
        // A newer value replaces one still pending for the key. If "a" is save 1 and "b" save 2
        // before a task runs, the first task writes "b" and removes the entry, and the second
        // finds nothing to do.
        saves.values[{m_filePath, key}] = {value, ++saves.saves};
    }
    // Captures copies of the path and key instead of this, because the Preferences object may be
    // gone when the task runs.
    QThreadPool::globalInstance()->start([filePath = m_filePath, key] {
        auto& saves = backgroundSaves();
        // Taken before the value is looked up: a task that had to wait for another write then
        // picks up the newest value, not the one current when it was queued.
        const std::lock_guard writing(saves.writing);
        std::pair<QVariant, quint64> latest;
        {
            const std::lock_guard lock(saves.mutex);
            const auto saving = saves.values.find({filePath, key});
            if (saving == saves.values.end()) {
                return; // saved by an earlier task, or replaced by a direct write
            }
            // Copied so that the table's mutex is free during the slow file write, and reads and
            // new saves need not wait for the disk.
            latest = saving->second;
        }
        try {
            QSettings settings(filePath, QSettings::IniFormat);
            settings.setValue(key, latest.first);
            settings.sync();
            if (settings.status() != QSettings::NoError) {
                MyLogger::warning(
                    QStringLiteral("The preference \"%1\" could not be saved to %2").arg(key, filePath));
            }
        } catch (...) {
            // An exception stops here because no caller is waiting for it; the entry is still
            // removed below.
            MyLogger::log(std::current_exception(), QStringLiteral("Could not save a preference"),
                          LogLevel::WARNING);
        }
        const std::lock_guard lock(saves.mutex);
        const auto saving = saves.values.find({filePath, key});
        // The entry goes only after the write, so that reads do not fall back to the old file
        // content in between. If save 3 arrived while save 2 was being written, the numbers differ
        // and the entry stays for save 3's own task.
        if (saving != saves.values.end() && saving->second.second == latest.second) {
            saves.values.erase(saving);
        }
    });
}

void Preferences::setValue(const QString& key, const QVariant& value) {
    auto& saves = backgroundSaves();
    // Waits for a background write in progress, so that the direct write lands after it. A task
    // still queued then finds its entry erased and returns without writing.
    const std::lock_guard writing(saves.writing);
    {
        const std::lock_guard lock(saves.mutex);
        saves.values.erase({m_filePath, key}); // this write replaces a save under way
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Forces the write now, so that the status below reflects it and the caller learns of a
    // failure.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw PlatformException(
            QStringLiteral("PREFERENCES_NOT_SAVED"),
            QStringLiteral("The preference \"%1\" could not be saved to %2").arg(key, m_filePath));
    }
}
