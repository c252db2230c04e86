#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The theme mode, the display language and the accent colour that every screen shares. Setting the mode
// or the language stores the value and notifies every listener (changed()), even when the value is the
// same; nothing is persisted here: the screens that change a value write the preferences themselves.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppTheme belongs to the App")
    Q_PROPERTY(QString locale READ localeName NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)

public:
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)

    // The stored language is a language code ("en", "de", ...) without a country; either may be absent.
    AppTheme(std::optional<QString> storedLanguage, std::optional<ThemeMode> storedMode,
             QObject* parent = nullptr);

    // The standard blue accent of the Universal style, the same in the light and the dark theme.
    static QColor systemAccentColor();

    ThemeMode mode() const { return m_mode; }
    void setMode(ThemeMode mode);

    // The chosen language code, or nothing when the language follows the system.
    const std::optional<QString>& locale() const { return m_locale; }
    void setLocale(std::optional<QString> languageCode);
    QString localeName() const { return m_locale.value_or(QString()); }

    QColor accentColor() const { return m_accentColor; }

signals:
    void changed();

private:
    const QColor m_accentColor;
    ThemeMode m_mode;
    std::optional<QString> m_locale;
};
