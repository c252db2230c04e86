/*
 * Chooses the display language and supplies its texts. A stored or system locale name is cut down
 * to a language code, resolveLanguage() settles on a supported one, and lookupAppLocalizations()
 * builds the catalogue for it. A catalogue owns its translators in order of priority, and both
 * direct lookup and installation into the application follow that order.
 */
#include "velumi_connect_desktop/AppLocalizations.h"

#include <QLibraryInfo>
#include <algorithm>

namespace {

// The language part of a locale name: "de_AT" and "de-AT" give "de".
QString languageCode(const QString& locale) {
    // Cuts at the first separator, so "de_DE.UTF-8" gives "de"; a name without one is taken whole.
    // Lower case lets "DE" match the supported codes.
    const auto end = std::find_if(locale.cbegin(), locale.cend(),
                                  [](QChar c) { return QStringView(u"_-.@").contains(c); });
    return QStringView(locale.cbegin(), end).toString().toLower();
}

std::unique_ptr<QTranslator> loadTranslator(const QString& fileName, const QString& directory) {
    auto translator = std::make_unique<QTranslator>();
    // A file that cannot be loaded is no error: the constructor leaves it out, and its texts fall
    // through to the next translator or the source text.
    if (!translator->load(fileName, directory)) {
        return nullptr;
    }
    return translator;
}

} // namespace

AppLocalizations::AppLocalizations(QString localeName)
    : m_localeName(std::move(localeName)) {
    // The program's own texts first: translate() asks the translators in order.
    if (auto own = loadTranslator(QStringLiteral("velumi_") + m_localeName, QStringLiteral(":/i18n"))) {
        m_translators.push_back(std::move(own));
    }
    const auto qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const auto* catalogue : {"qtbase_", "qtdeclarative_"}) {
        if (auto qt = loadTranslator(QLatin1String(catalogue) + m_localeName, qtTranslations)) {
            m_translators.push_back(std::move(qt));
        }
    }
}

AppLocalizations::~AppLocalizations() {
    // The application holds bare pointers to the translators, so they are taken out before the
    // vector frees them. Removing one that was never installed does nothing.
    remove();
}

const QStringList& AppLocalizations::supportedLanguages() {
    // A code added here also needs a branch in lookupAppLocalizations(), or resolveLanguage() can
    // return a language for which the lookup throws.
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("de")};
    return languages;
}

bool AppLocalizations::isSupported(const QString& languageCode) {
    return supportedLanguages().contains(languageCode);
}

QString AppLocalizations::translate(const char* context, const char* sourceText, const char* disambiguation,
                                    int n) const {
    for (const auto& translator : m_translators) {
        auto text = translator->translate(context, sourceText, disambiguation, n);
        // An empty result means that this translator does not have the text.
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(sourceText);
}

void AppLocalizations::install() const {
    // QCoreApplication asks the most recently installed translator first.
    for (auto it = m_translators.rbegin(); it != m_translators.rend(); ++it) {
        QCoreApplication::installTranslator(it->get());
    }
}

void AppLocalizations::remove() const {
    for (const auto& translator : m_translators) {
        QCoreApplication::removeTranslator(translator.get());
    }
}

AppLocalizationsEn::AppLocalizationsEn()
    : AppLocalizations(QStringLiteral("en")) {}

AppLocalizationsDe::AppLocalizationsDe()
    : AppLocalizations(QStringLiteral("de")) {}

UnsupportedLocaleError::UnsupportedLocaleError(const QString& locale)
    : std::invalid_argument(
          QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". The text "
                         "catalogues are generated from the l10n/velumi_<language>.ts files; one is missing "
                         "for this language, or the list of supported languages does not match them.")
              .arg(locale)
              .toStdString()) {}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString& locale) {
    // Only the comparison uses the reduced code; the error names the locale as it was given.
    const auto language = languageCode(locale);
    if (language == QLatin1String("de")) {
        return std::make_shared<AppLocalizationsDe>();
    }
    if (language == QLatin1String("en")) {
        return std::make_shared<AppLocalizationsEn>();
    }
    throw UnsupportedLocaleError(locale);
}

QString resolveLanguage(const std::optional<QString>& storedLanguage, const QStringList& systemLanguages) {
    const auto fallback = AppLocalizations::supportedLanguages().constFirst();
    // A stored language settles the matter even without a catalogue: stored "fr" with system
    // language "de_DE" gives "en". With nothing stored, the system list "fr-FR", "de-AT" gives
    // "de".
    if (storedLanguage) {
        const auto language = languageCode(*storedLanguage);
        return AppLocalizations::isSupported(language) ? language : fallback;
    }
    for (const auto& preferred : systemLanguages) {
        const auto language = languageCode(preferred);
        if (AppLocalizations::isSupported(language)) {
            return language;
        }
    }
    return fallback;
}
