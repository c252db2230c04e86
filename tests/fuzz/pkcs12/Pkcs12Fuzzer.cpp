// PKCS#12 reading and the PEM conversions built on it, fed arbitrary bundles. The first byte chooses:
//   0  the bundle opened without a password (as the service's bundles and the RADIUS CA bundle are);
//   1  the bundle opened with the legacy records' password (old algorithms, private library context);
//   2  the RADIUS CA taken from the bundle given in Base64, as a new profile's "radiusCA" is;
//   3  the device profile's PEM form (PEMProfile::fromPFXProfile) with the legacy password.
// A bundle may only be refused with CryptoError or FormatError. What is accepted must be sound PEM: a
// key and certificates that OpenSSL reads back, and a certificate that belongs to the key.
//
//   build-fuzz/tests/fuzz/pkcs12/fuzz_pkcs12 -max_total_time=300 corpus-dir/

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PEMProfile.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/src/Pkcs12Reader.h"

#include <QByteArray>
#include <cstdint>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

using fuzzcheck::check;

X509Ptr readCertificate(const QString& pem) {
    check(pem.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
    const QByteArray bytes = pem.toLatin1();
    BioPtr bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
    X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(certificate != nullptr);
    return certificate;
}

EvpPkeyPtr readKey(const QString& pem) {
    check(pem.startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----\n")));
    const QByteArray bytes = pem.toLatin1();
    BioPtr bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
    EvpPkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr);
    return key;
}

void checkContents(const Pkcs12Contents& contents) {
    X509Ptr certificate;
    if (contents.certificate) {
        certificate = readCertificate(*contents.certificate);
    }
    if (contents.privateKey) {
        const EvpPkeyPtr key = readKey(*contents.privateKey);
        if (certificate) {
            check(X509_check_private_key(certificate.get(), key.get()) == 1);
        }
    }
    for (const QString& other : contents.otherCertificates) {
        readCertificate(other);
    }
    ERR_clear_error();
}

void readBundle(uint8_t mode, const QByteArray& bundle) {
    const QString legacyPassword = QString::fromUtf8(BuildConfig::legacyBundlePassword);
    switch (mode % 4) {
    case 0:
        checkContents(readPkcs12(bundle, QString()));
        break;
    case 1:
        checkContents(readPkcs12(bundle, legacyPassword));
        break;
    case 2:
        readCertificate(radiusCaFromBundle(QString::fromLatin1(bundle.toBase64())));
        break;
    case 3: {
        PFXProfile profile;
        profile.data = SecretBuffer::fromText(QString::fromLatin1(bundle.toBase64()));
        profile.password = SecretBuffer::fromText(legacyPassword);
        const PEMProfile pem = PEMProfile::fromPFXProfile(profile);
        const EvpPkeyPtr key = readKey(pem.privateKey);
        const X509Ptr certificate = readCertificate(pem.clientCert);
        check(X509_check_private_key(certificate.get(), key.get()) == 1);
        break;
    }
    }
    ERR_clear_error();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray bundle(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        readBundle(data[0], bundle);
    } catch (const CryptoError&) {
        // A bundle that does not open, or lacks what is asked of it.
    } catch (const FormatError&) {
    }
    ERR_clear_error();
    return 0;
}
