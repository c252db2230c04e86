// The pairwise ID claim of an ID token, fed arbitrary tokens. It may only refuse a token with
// FormatError (a claim of the wrong type); a token it cannot decode has no pairwise ID. A pairwise ID it
// gives is the claim's text.
//
//   build-fuzz/tests/fuzz/answers/fuzz_pairwise_id -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/TokenExpiry.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString token =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const std::optional<QString> id = pairwiseIdOf(token);
        if (id) {
            const auto payload = decodeTokenPayload(token);
            fuzzcheck::check(payload.contains("pairwise_id") && payload["pairwise_id"].is_string());
            fuzzcheck::check(QString::fromStdString(payload["pairwise_id"].get<std::string>()) == *id);
        }
    } catch (const FormatError&) {
        // A claim that is no text.
    }
    return 0;
}
