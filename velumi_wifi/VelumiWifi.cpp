#include "velumi_wifi/VelumiWifi.h"

#include "platform/PlatformException.h"
#include "platform/SecretMemory.h"
#include "velumi_api_package/PEMProfile.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

#include <QScopeGuard>

QCoro::Task<bool> VelumiWifi::install(PFXProfile profile) {
    PEMProfile pem = PEMProfile::fromPFXProfile(profile);
    // The arguments, the call and the installer's credentials share this text: overwritten in place
    // once the call is over, none of them leaves it behind in a freed block.
    const auto forgetKey = qScopeGuard([&pem] { wipeSecret(pem.privateKey); });
    MethodArguments arguments{
        {wifi_channel::clientCert, pem.clientCert}, {wifi_channel::privateKey, pem.privateKey},
        {wifi_channel::identity, pem.identity},     {wifi_channel::serverName, pem.serverName},
        {wifi_channel::caCert, profile.radiusCA},
    };
    const MethodChannel channel(wifi_channel::name);
    const QVariant answer = co_await channel.invokeMethod(wifi_channel::install, std::move(arguments));
    if (answer.typeId() != QMetaType::Bool) {
        throw PlatformException(
            QStringLiteral("INVALID_ANSWER"),
            QStringLiteral("The Wi-Fi installer answered %1 instead of true or false")
                .arg(answer.isValid() ? QString::fromLatin1(answer.typeName()) : QStringLiteral("nothing")));
    }
    co_return answer.toBool();
}

QCoro::Task<> VelumiWifi::removeWifi() {
    const MethodChannel channel(wifi_channel::name);
    co_await channel.invokeMethod(wifi_channel::removeWifi);
}
