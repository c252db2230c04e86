// The HTTP proxy settings, fed arbitrary bytes; the first byte chooses:
//  - even: a stored "proxy-config" record (JSON). It is read or refused with a FormatError; what is
//    read survives a round trip, and the proxy the app then installs carries its address, user name
//    and password;
//  - odd: the settings form, its four fields split at newlines (bit 1 of the first byte: proxy on).
//    The validation is a function of the fields; a form it passes with the proxy on names an address,
//    a port from 1 to 65535 and user name and password both or neither, and the record the page
//    stores from it reads back the same.
//
//   build-fuzz/tests/fuzz/app/fuzz_proxy_settings -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include <QNetworkProxy>
#include <cstdint>

namespace {

void storedRecord(const QByteArray& input) {
    ProxyConfig config;
    try {
        config = ProxyConfig::fromJson(jsonfields::parseObject(input, QStringLiteral("proxy-config")));
    } catch (const FormatError&) {
        return;
    }
    fuzzcheck::check(ProxyConfig::fromJson(nlohmann::ordered_json::parse(config.toJson().dump())) == config);
    const QNetworkProxy proxy = ProxiedHttpOverrides(config).proxy();
    fuzzcheck::check(proxy.type() == QNetworkProxy::HttpProxy);
    fuzzcheck::check(proxy.hostName() == config.address);
    fuzzcheck::check(proxy.user() == config.username.value_or(QString()));
    fuzzcheck::check(proxy.password() == (config.password ? config.password->toText() : QString()));
}

void form(bool proxyOn, const QByteArray& input) {
    const QList<QByteArray> lines = input.split('\n');
    const auto field = [&lines](qsizetype i) {
        return i < lines.size() ? QString::fromUtf8(lines[i]) : QString();
    };
    const QString address = field(0), port = field(1), username = field(2), password = field(3);
    const ProxyFieldErrors errors = validateProxyFields(proxyOn, address, port, username, password);
    fuzzcheck::check(errors == validateProxyFields(proxyOn, address, port, username, password));
    if (!proxyOn || !errors.allValid()) {
        return;
    }
    fuzzcheck::check(!address.isEmpty());
    bool number = false;
    const int value = port.toInt(&number);
    fuzzcheck::check(number && value >= 1 && value <= 65535);
    fuzzcheck::check(username.isEmpty() == password.isEmpty());

    ProxyConfig config{address, port, std::nullopt, std::nullopt};
    if (!username.isEmpty()) {
        config.username = username;
        config.password = SecretBuffer::fromText(password);
    }
    const ProxyConfig again = ProxyConfig::fromJson(nlohmann::ordered_json::parse(config.toJson().dump()));
    fuzzcheck::check(again == config);
    fuzzcheck::check(ProxiedHttpOverrides(again).proxy().port() == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0) {
        storedRecord(input);
    } else {
        form((data[0] & 2) != 0, input);
    }
    return 0;
}
