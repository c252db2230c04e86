// The readers of stored and received records and the token expiry test, fed arbitrary bytes. The first
// byte chooses the reader; a reader may only reject its input with FormatError, and what it accepts
// must survive a round trip through its JSON form. Run for example:
//   build-fuzz/tests/fuzz/api/fuzz_api_records -max_total_time=300 corpus/

#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/HttpBodyDecoding.h"
#include "velumi_api_package/src/JsonFields.h"

#include <QByteArray>
#include <QDateTime>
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
    switch (kind % 6) {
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
    }
    return 0;
}
