#include "velumi_connect_desktop/util/ProfileDate.h"

#include <QLocale>

namespace {

// The long date ("yMMMMd") and the time with seconds ("jms") of the supported languages.
struct DatePattern {
    QLocale locale;
    QString date;
    QString time;
};

DatePattern patternFor(const QString& language) {
    if (language == QLatin1String("de")) {
        return {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("d. MMMM yyyy"),
                QStringLiteral("HH:mm:ss")};
    }
    return {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("MMMM d, yyyy"),
            QStringLiteral("h:mm:ss AP")};
}

} // namespace

QString formatProfileDate(const QDateTime& dateTime, const QString& language) {
    if (!dateTime.isValid()) {
        return QStringLiteral("n/a");
    }
    const auto pattern = patternFor(language);
    // date() and time() are those of the value's own zone: no conversion.
    return pattern.locale.toString(dateTime.date(), pattern.date) + QLatin1Char(' ') +
           pattern.locale.toString(dateTime.time(), pattern.time);
}
