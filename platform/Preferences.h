#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// The user's small settings: an INI file at $XDG_CONFIG_HOME/org.velumi.Connect/preferences.ini
// (~/.config/... when XDG_CONFIG_HOME is not set), with the keys at the top level. Every instance on
// the same file sees the same values; reading never fails (an unreadable file reads as empty), and a
// write that cannot be saved raises a PlatformException.
class Preferences {
public:
    // Keys of the store.
    static inline const QString darkmode = QStringLiteral("darkmode");
    static inline const QString locale = QStringLiteral("locale");
    static inline const QString useProxy = QStringLiteral("useProxy");
    // Whether the reminder at login warns of an expiring profile (absent: on).
    static inline const QString expiryReminder = QStringLiteral("expiryReminder");

    // The user's preferences file.
    Preferences();
    explicit Preferences(QString filePath);

    static QString defaultFilePath();
    const QString& filePath() const { return m_filePath; }

    // The stored value, or nothing when the key is absent or holds a value of another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);

    // As setBool() and setString(), but the file is saved on a pool thread, so that the caller (the UI
    // thread) does not wait for the sync to disk (QSettings syncs its lock file and the file; on a busy
    // disk that took tens of milliseconds). Reads in this process see the value at once, and the last
    // value saved under a key is the one the file keeps. A save that fails is logged. The application
    // object waits for the saves under way when it ends.
    void saveBool(const QString& key, bool value);
    void saveString(const QString& key, const QString& value);

private:
    void setValue(const QString& key, const QVariant& value);
    void saveValue(const QString& key, const QVariant& value);
    // The stored value, or the one being saved in the background.
    QVariant value(const QString& key) const;

    QString m_filePath;
};
