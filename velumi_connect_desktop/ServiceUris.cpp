/*
 * Turns the configured address texts into URLs, each built on its first call.
 */
#include "velumi_connect_desktop/ServiceUris.h"

#include "BuildConfig.h"

const QUrl& authUri() {
    static const QUrl uri(QString::fromUtf8(BuildConfig::authUri));
    return uri;
}

const QUrl& apiUri() {
    static const QUrl uri(QString::fromUtf8(BuildConfig::apiUri));
    return uri;
}
