/*
 * Keeps the chosen theme mode and language and signals after each assignment; without a stored
 * mode the system's applies, while a missing language stays missing.
 */
#include "velumi_connect_desktop/AppTheme.h"

AppTheme::AppTheme(std::optional<QString> storedLanguage, std::optional<ThemeMode> storedMode,
                   QObject* parent)
    : QObject(parent)
    , m_accentColor(systemAccentColor())
    , m_mode(storedMode.value_or(ThemeMode::system))
    , m_locale(std::move(storedLanguage)) {}

QColor AppTheme::systemAccentColor() {
    // Universal.Cobalt, the Universal style's default accent.
    return QColor(0x00, 0x50, 0xef);
}

void AppTheme::setMode(ThemeMode mode) {
    m_mode = mode;
    // Sent even when the mode stays the same.
    emit changed();
}

void AppTheme::setLocale(std::optional<QString> languageCode) {
    m_locale = std::move(languageCode);
    emit changed();
}
