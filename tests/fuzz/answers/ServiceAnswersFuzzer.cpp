// The readers of the service's answers and of the legacy keyring record, fed arbitrary text. The first
// byte chooses the reader:
//   0  the realm answer            1  the account status answer     2  the profile list
//   3  the new profile answer (its "radiusCA" is a PKCS#12 bundle in Base64)
//   4  the legacy "cert" record, then its bundle converted to PEM with the legacy password
// A reader may only refuse its input with FormatError (CryptoError for a bundle). What it accepts must
// hold what the answer said: a profile list has one profile per element of "data", a new profile has a
// RADIUS CA that OpenSSL reads.
//
//   build-fuzz/tests/fuzz/answers/fuzz_service_answers -max_total_time=300 corpus-dir/

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/src/JsonFields.h"

#include <QByteArray>
#include <cstdint>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

using fuzzcheck::check;

void readAnswer(uint8_t kind, const QByteArray& body) {
    switch (kind % 5) {
    case 0: {
        const Realm realm = realmFromAnswer(body);
        check(!realm.logoURI || !realm.logoURI->isEmpty());
        break;
    }
    case 1:
        accountStatusFromAnswer(body);
        break;
    case 2: {
        const QList<Profile> profiles = profileListFromAnswer(body);
        const auto json = jsonfields::parseObject(body, QStringLiteral("The profile list"));
        check(static_cast<std::size_t>(profiles.size()) == json["data"].size());
        break;
    }
    case 3: {
        const PFXProfile profile = newProfileFromAnswer(body);
        const QByteArray pem = profile.radiusCA.toLatin1();
        BioPtr bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
        X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        check(certificate != nullptr);
        break;
    }
    case 4: {
        const LegacyCertificateRecord legacy = legacyCertificateRecordFromJson(QString::fromUtf8(body));
        const Api::Pkcs12Pem pem =
            Api::getPEMFromVelumiPkcs12(legacy.bundle, QString::fromUtf8(BuildConfig::legacyBundlePassword));
        check(pem.privateKey.startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----\n")));
        check(pem.clientCert.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        readAnswer(data[0], body);
    } catch (const FormatError&) {
        // The expected way to refuse a malformed answer.
    } catch (const CryptoError&) {
        // A bundle that does not open.
    }
    ERR_clear_error();
    return 0;
}
