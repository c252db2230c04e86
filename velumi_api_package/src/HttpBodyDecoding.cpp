/*
 * Searches the content type for a charset and decodes the body with it, falling back to UTF-8.
 */
#include "velumi_api_package/src/HttpBodyDecoding.h"

#include <QList>
#include <QStringDecoder>

QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type, so parameters start at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0) {
            charset = parameter.mid(equals + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"')) {
                // With its quotes, "ISO-8859-1" has 12 characters; mid(1, 10) keeps the 10 between
                // them.
                charset = charset.mid(1, charset.size() - 2);
            }
            // The first charset parameter decides, even if it turns out empty or unsupported.
            break;
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    // JSON's own encoding, and the only one the service sends.
    return QString::fromUtf8(body);
}
