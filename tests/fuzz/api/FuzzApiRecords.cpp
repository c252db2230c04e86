// The readers of stored and received records, the token expiry test, the sign-in callback checks, the
// form encoding and the token decryption, fed arbitrary bytes. The first byte chooses the reader; a
// reader may only reject its input with its own error (FormatError, the callback checks' PlainException,
// the decryption's CryptoError), and what it accepts must survive a round trip. Run for example:
//   build-fuzz/tests/fuzz/api/fuzz_api_records -max_total_time=300 corpus/

#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/FormEncoding.h"
#include "velumi_api_package/src/HttpBodyDecoding.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/TokenCrypto.h"
#include "velumi_api_package/src/WebSignIn.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <typename Record>
void roundTrip(const QByteArray& input) {
    const auto json = jsonfields::parseObject(input, QStringLiteral("input"));
    const Record record = Record::fromJson(json);
    const Record again = Record::fromJson(nlohmann::ordered_json::parse(record.toJson().dump()));
    check(again == record);
}

void readRecord(uint8_t kind, const QByteArray& input) {
    switch (kind % 9) {
    case 0:
        roundTrip<PFXProfile>(input);
        break;
    case 1:
        roundTrip<ProxyConfig>(input);
        break;
    case 2:
        ApiErrorResult::fromJson(jsonfields::parse(input, QStringLiteral("input")));
        break;
    case 3:
        Profile::fromJson(jsonfields::parse(input, QStringLiteral("input")));
        break;
    case 4: {
        static const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        const bool expired = isTokenExpired(QString::fromUtf8(input), now);
        (void)expired;
        break;
    }
    case 5: {
        const qsizetype newline = input.indexOf('\n');
        decodeHttpBody(input.mid(newline + 1), input.left(newline < 0 ? 0 : newline));
        break;
    }
    case 6: {
        // A callback URL: the code it gives was in its query.
        const QUrl callback(QString::fromUtf8(input));
        const QString code = checkSignInCallback(callback, QStringLiteral("s1"));
        check(formValue(callback.query(QUrl::FullyEncoded).toLatin1(), QStringLiteral("code")) == code);
        break;
    }
    case 7: {
        // A name and a value, split at the first newline, come back from their form encoding.
        const qsizetype newline = input.indexOf('\n');
        const QString name = QString::fromUtf8(input.left(newline < 0 ? 0 : newline));
        const QString value = QString::fromUtf8(input.mid(newline + 1));
        const QByteArray encoded = formEncode({{QStringLiteral("x"), QStringLiteral("y")}, {name, value}});
        check(name == QStringLiteral("x") || formValue(encoded, name) == value);
        break;
    }
    case 8: {
        // The first byte picks the key length; the key follows, then the IV and cipher text.
        const qsizetype keyLength = input.isEmpty() ? 16 : 16 + 8 * (static_cast<uint8_t>(input[0]) % 3);
        const QByteArray key = input.mid(1, keyLength);
        const QByteArray data = input.mid(1 + keyLength);
        const QByteArray plain = aesCbcDecrypt(key, data);
        check(plain.size() <= data.size() - 16);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        readRecord(data[0], input);
    } catch (const FormatError&) {
        // The expected way to reject malformed input.
    } catch (const PlainException&) {
        // The callback checks' way.
    } catch (const CryptoError&) {
        // The decryption's way.
    }
    return 0;
}
