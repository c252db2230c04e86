#include "velumi_api_package/src/FormEncoding.h"

#include "platform/SecretMemory.h"

#include <QUrl>

namespace {

QByteArray encodeComponent(const QString& text) {
    // The fields hold codes, verifiers and tokens: the UTF-8 copy is overwritten once encoded.
    QByteArray utf8 = text.toUtf8();
    // Qt leaves exactly the unreserved characters as they are; the space is kept for the "+".
    QByteArray encoded = utf8.toPercentEncoding(" ");
    encoded.replace(' ', '+');
    // With nothing to encode, the result is the UTF-8 copy itself (shared): then the caller wipes it.
    if (!utf8.isSharedWith(encoded)) {
        wipeSecret(utf8);
    }
    return encoded;
}

QString decodeComponent(QByteArray encoded) {
    // Must come before the percent decoding, or a plus restored from "%2B" would become a space.
    encoded.replace('+', ' ');
    return QUrl::fromPercentEncoding(encoded);
}

} // namespace

QByteArray formEncode(const FormFields& fields) {
    // Encoded first, then joined into an array of the right size: growing it would leave partial
    // copies of the secrets behind.
    QList<QByteArray> parts;
    qsizetype size = 0;
    for (const auto& [name, value] : fields) {
        parts.append(encodeComponent(name));
        parts.append(encodeComponent(value));
        size += parts[parts.size() - 2].size() + parts.last().size() + 2;
    }
    QByteArray encoded;
    encoded.reserve(size);
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded.append(parts[i]).append('=').append(parts[i + 1]);
    }
    for (QByteArray& part : parts) {
        wipeSecret(part);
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
