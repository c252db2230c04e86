#include "velumi_connect_desktop/HandOverUrl.h"

std::optional<QUrl> handedOverUrl(const QStringList& uris) {
    if (uris.isEmpty()) {
        return std::nullopt;
    }
    const QString& first = uris.first();
    // Every character is at least one byte: a longer text is refused before it is encoded.
    if (first.size() > maxHandOverUrlBytes || first.toUtf8().size() > maxHandOverUrlBytes) {
        return std::nullopt;
    }
    return QUrl(first);
}
