// The arguments of the Wi-Fi installer's "install", fed arbitrary bytes: key/value pairs (each pair a
// line, key and value split at the first NUL byte). The credentials are read, or refused with the
// installer's PlatformException; what is read is the first value under each of the five keys, none of
// them blank. The private key is then re-encrypted as the installer does: it becomes an encrypted PEM
// PKCS#8 key, or is refused with a PlatformException that quotes nothing of it.
//
//   build-fuzz/tests/fuzz/wifi/fuzz_wifi_credentials -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "platform/PlatformException.h"
#include "velumi_wifi/MethodCall.h"
#include "velumi_wifi/PrivateKeyEncryption.h"
#include "velumi_wifi/WifiChannel.h"
#include "velumi_wifi/WifiCredentials.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MethodArguments arguments;
    for (const QByteArray& line : input.split('\n')) {
        const qsizetype nul = line.indexOf('\0');
        arguments.append({QString::fromUtf8(line.left(nul < 0 ? line.size() : nul)),
                          nul < 0 ? QString() : QString::fromUtf8(line.mid(nul + 1))});
    }
    const MethodCall call{wifi_channel::install, arguments};
    WifiCredentials credentials;
    try {
        credentials = WifiCredentials::fromMethodCall(call);
    } catch (const PlatformException& error) {
        fuzzcheck::check(error.code() == QStringLiteral("INVALID_ARGUMENTS"));
        return 0;
    }
    const std::pair<QString, const QString*> fields[] = {
        {wifi_channel::clientCert, &credentials.clientCert},
        {wifi_channel::privateKey, &credentials.privateKey},
        {wifi_channel::identity, &credentials.identity},
        {wifi_channel::serverName, &credentials.serverName},
        {wifi_channel::caCert, &credentials.caCert},
    };
    for (const auto& [key, value] : fields) {
        fuzzcheck::check(!value->trimmed().isEmpty());
        fuzzcheck::check(call.argument(key) == *value);
    }

    const QByteArray key = credentials.privateKey.toUtf8();
    try {
        const QByteArray encrypted = wifi::encryptPrivateKey(key, QByteArrayLiteral("0123456789abcdef"));
        fuzzcheck::check(encrypted.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    } catch (const PlatformException& error) {
        fuzzcheck::check(error.code() == QStringLiteral("INVALID_ARGUMENTS"));
        // Never quotes the key: no line of it longer than a word appears in the message.
        for (const QByteArray& line : key.split('\n')) {
            if (line.trimmed().size() >= 16) {
                fuzzcheck::check(
                    !QString::fromStdString(error.what()).contains(QString::fromUtf8(line.trimmed())));
            }
        }
    }
    return 0;
}
