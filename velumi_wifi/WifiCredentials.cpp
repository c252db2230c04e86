/*
 * Copies the arguments of an install call into a struct, and refuses the call if a text is absent
 * or blank.
 */
#include "velumi_wifi/WifiCredentials.h"

#include "platform/PlatformException.h"
#include "velumi_wifi/WifiChannel.h"

#include <algorithm>

WifiCredentials WifiCredentials::fromMethodCall(const MethodCall& call) {
    const auto text = [&call](const QString& key) {
        // all_of is true for an empty range, so an empty text is refused like one of spaces only.
        const std::optional<QString> value = call.argument(key);
        // Not trimmed(): that would copy the private key into a block nobody wipes.
        if (!value || std::all_of(value->cbegin(), value->cend(), [](QChar c) { return c.isSpace(); })) {
            throw PlatformException(QStringLiteral("INVALID_ARGUMENTS"),
                                    QStringLiteral("The Wi-Fi installer got no %1").arg(key));
        }
        return *value;
    };
    // Braced initializers run in order, so the first unusable text is the one reported.
    return WifiCredentials{
        .clientCert = text(wifi_channel::clientCert),
        .privateKey = text(wifi_channel::privateKey),
        .identity = text(wifi_channel::identity),
        .serverName = text(wifi_channel::serverName),
        .caCert = text(wifi_channel::caCert),
    };
}
