#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ScreenState;

// The catalogue of the user-visible texts in one language: the program's own texts (l10n/velumi_<code>.ts,
// compiled in) and the standard texts of Qt for that language. There are two variants, AppLocalizationsEn
// and AppLocalizationsDe. App installs the variant in effect into the application, so tr() and qsTr()
// anywhere give its texts; translate() reads one variant without installing it.
class AppLocalizations {
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The supported language codes, in order; the first is the fallback.
    static const QStringList& supportedLanguages();
    static bool isSupported(const QString& languageCode);

    // The variant in effect where the given screen is shown.
    static std::shared_ptr<const AppLocalizations> of(const ScreenState& context);

    // The canonical locale name of this variant: "en" or "de".
    const QString& localeName() const { return m_localeName; }

    // The text in this language; the English source text when the catalogue has none.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const;

    // Installs the catalogue into the application (the last installed one wins) or removes it again.
    void install() const;
    void remove() const;

protected:
    explicit AppLocalizations(QString localeName);

private:
    QString m_localeName;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();
};

class AppLocalizationsDe final : public AppLocalizations {
public:
    AppLocalizationsDe();
};

// Raised for a language that has no catalogue.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const QString& locale);
};

// The catalogue of a supported language code ("de", "en"; a country part such as "de_AT" is ignored).
// Any other language raises UnsupportedLocaleError.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& locale);

// The language code in effect: the stored language when there is one, else the first of the system's
// preferred languages (e.g. QLocale::system().uiLanguages()) that has a catalogue. A language without a
// catalogue, stored or from the system, gives English.
QString resolveLanguage(const std::optional<QString>& storedLanguage, const QStringList& systemLanguages);
