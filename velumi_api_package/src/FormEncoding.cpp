/*
 * Turns name and value pairs into form-encoded bytes and finds single values in such text, using
 * two helpers that undo each other's steps in reverse order.
 */
#include "velumi_api_package/src/FormEncoding.h"

#include <QUrl>

namespace {

QByteArray encodeComponent(const QString& text) {
    // QUrl leaves exactly the unreserved characters as they are; the space is kept for the "+".
    QByteArray encoded = QUrl::toPercentEncoding(text, " ");
    // A plus in the text is already "%2B" by now, so "a b+c" becomes "a+b%2Bc" and stays
    // unambiguous.
    encoded.replace(' ', '+');
    return encoded;
}

QString decodeComponent(QByteArray encoded) {
    // Must come before the percent decoding, or a plus restored from "%2B" would become a space.
    encoded.replace('+', ' ');
    return QUrl::fromPercentEncoding(encoded);
}

} // namespace

QByteArray formEncode(const FormFields& fields) {
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += encodeComponent(name) + '=' + encodeComponent(value);
    }
    return encoded;
}

std::optional<QString> formValue(const QByteArray& encoded, const QString& name) {
    for (const QByteArray& field : encoded.split('&')) {
        if (field.isEmpty()) {
            continue;
        }
        const qsizetype equals = field.indexOf('=');
        // The name is decoded before comparing, so an escaped spelling matches too.
        if (decodeComponent(equals < 0 ? field : field.left(equals)) == name) {
            return equals < 0 ? QString() : decodeComponent(field.mid(equals + 1));
        }
    }
    return std::nullopt;
}
