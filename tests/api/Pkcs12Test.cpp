#include "OpenSslCli.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PEMProfile.h"
#include "velumi_api_package/src/Pkcs12Reader.h"

#include <QSslCertificate>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

using EvpCipherPtr = std::unique_ptr<EVP_CIPHER, OpenSslDeleter<&EVP_CIPHER_free>>;

class Pkcs12Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pki = new test::OpenSslCli();
        pki->makeCa(QStringLiteral("ca"));
        pki->makeIssued(QStringLiteral("client"), QStringLiteral("ca"),
                        QStringLiteral("basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n"), true);
        // As the service issues them: AES-256, PBKDF2, SHA-256 MAC, empty password, CA certificate beside.
        pki->run({"pkcs12", "-export", "-inkey", "client.key", "-in", "client.pem", "-certfile", "ca.pem",
                  "-passout", "pass:", "-out", "modern.p12"});
        // As earlier versions stored them: RC2-40 / 3DES, SHA-1 MAC, with a password.
        pki->run({"pkcs12", "-export", "-legacy", "-inkey", "client.key", "-in", "client.pem", "-passout",
                  "pass:quorbint", "-out", "legacy.p12"});
        // The RADIUS CA bundle: a certificate and no key.
        pki->run(
            {"pkcs12", "-export", "-nokeys", "-in", "ca.pem", "-passout", "pass:", "-out", "ca-only.p12"});
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }

    static void expectClientPem(const Api::Pkcs12Pem& pem) {
        EXPECT_TRUE(pem.privateKey.startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----\n")));
        EXPECT_EQ(pem.privateKey.toLatin1(), pki->pkcs8(QStringLiteral("client.key")));
        EXPECT_TRUE(pem.clientCert.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
        EXPECT_EQ(QSslCertificate(pem.clientCert.toLatin1()),
                  QSslCertificate(pki->read(QStringLiteral("client.pem"))));
    }

    // A bundle whose first entries are the CA certificate and then the client certificate, with the
    // key last, all protected by the password.
    static QByteArray bundleWithCaFirst(const char* password) {
        const auto readPem = [](const QString& name, auto reader) {
            BioPtr bio(BIO_new_file(pki->path(name).toLocal8Bit().constData(), "r"));
            return reader(bio.get(), nullptr, nullptr, nullptr);
        };
        X509Ptr ca(readPem(QStringLiteral("ca.pem"), &PEM_read_bio_X509));
        X509Ptr client(readPem(QStringLiteral("client.pem"), &PEM_read_bio_X509));
        EvpPkeyPtr key(readPem(QStringLiteral("client.key"), &PEM_read_bio_PrivateKey));
        STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
        PKCS12_add_cert(&bags, ca.get());
        PKCS12_add_cert(&bags, client.get());
        PKCS12_add_key(&bags, key.get(), 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc, password);
        STACK_OF(PKCS7)* safes = nullptr;
        PKCS12_add_safe(&safes, bags, -1, 0, nullptr);
        sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
        Pkcs12Ptr p12(PKCS12_add_safes(safes, 0));
        sk_PKCS7_pop_free(safes, PKCS7_free);
        EXPECT_EQ(PKCS12_set_mac(p12.get(), password, -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()), 1);
        unsigned char* der = nullptr;
        const int length = i2d_PKCS12(p12.get(), &der);
        QByteArray bytes(reinterpret_cast<const char*>(der), length);
        OPENSSL_free(der);
        return bytes;
    }

    static void expectCryptoError(const QByteArray& bundle, const QString& password) {
        try {
            Api::getPEMFromVelumiPkcs12(bundle, password);
            ADD_FAILURE() << "the bundle opened";
        } catch (const CryptoError& error) {
            if (!password.isEmpty()) {
                EXPECT_FALSE(QString::fromUtf8(error.what()).contains(password)) << error.what();
            }
        }
    }

    static inline test::OpenSslCli* pki = nullptr;
};

TEST_F(Pkcs12Test, ModernBundleWithEmptyPassword) {
    expectClientPem(Api::getPEMFromVelumiPkcs12(pki->read(QStringLiteral("modern.p12")), QString()));
}

TEST_F(Pkcs12Test, LegacyAlgorithmBundleWithPassword) {
    expectClientPem(
        Api::getPEMFromVelumiPkcs12(pki->read(QStringLiteral("legacy.p12")), QStringLiteral("quorbint")));
}

TEST_F(Pkcs12Test, KeyAndCertificateAreFoundWhereverTheyAre) {
    expectClientPem(Api::getPEMFromVelumiPkcs12(bundleWithCaFirst("s3cret"), QStringLiteral("s3cret")));
    const Pkcs12Contents contents = readPkcs12(pki->read(QStringLiteral("modern.p12")), QString());
    ASSERT_EQ(contents.otherCertificates.size(), 1);
    EXPECT_EQ(QSslCertificate(contents.otherCertificates[0].toLatin1()),
              QSslCertificate(pki->read("ca.pem")));
}

TEST_F(Pkcs12Test, TheCertificateAloneLeavesTheKeyInside) {
    // Modern and legacy bundles: the same certificate as the full read, and no key written out.
    const std::pair<QString, QString> bundles[] = {
        {QStringLiteral("modern.p12"), QString()},
        {QStringLiteral("legacy.p12"), QStringLiteral("quorbint")}};
    for (const auto& [name, password] : bundles) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bundle = pki->read(name);
        const Pkcs12Contents contents = readPkcs12Certificates(bundle, password);
        EXPECT_FALSE(contents.privateKey.has_value());
        const QString certificate = Api::getCertificateFromVelumiPkcs12(bundle, password);
        EXPECT_EQ(certificate, Api::getPEMFromVelumiPkcs12(bundle, password).clientCert);
        EXPECT_EQ(QSslCertificate(certificate.toLatin1()),
                  QSslCertificate(pki->read(QStringLiteral("client.pem"))));
    }
    EXPECT_THROW(Api::getCertificateFromVelumiPkcs12(pki->read(QStringLiteral("legacy.p12")), QString()),
                 CryptoError);
}

TEST_F(Pkcs12Test, CertificateOnlyBundle) {
    const QByteArray bundle = pki->read(QStringLiteral("ca-only.p12"));
    const Pkcs12Contents contents = readPkcs12(bundle, QString());
    EXPECT_FALSE(contents.privateKey.has_value());
    ASSERT_EQ(contents.otherCertificates.size(), 1);
    EXPECT_TRUE(contents.otherCertificates[0].startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
    expectCryptoError(bundle, QString());
}

TEST_F(Pkcs12Test, WrongPasswordsAndDamagedBundlesFail) {
    const QByteArray legacy = pki->read(QStringLiteral("legacy.p12"));
    const QByteArray modern = pki->read(QStringLiteral("modern.p12"));
    expectCryptoError(legacy, QStringLiteral("not-the-password"));
    expectCryptoError(legacy, QString());
    expectCryptoError(modern, QStringLiteral("unexpected-password"));

    QByteArray flipped = modern;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    expectCryptoError(flipped, QString());
    expectCryptoError(modern.left(modern.size() / 2), QString());
    expectCryptoError(QByteArray("this is no PKCS#12 bundle"), QString());
    expectCryptoError(QByteArray(), QString());
}

TEST_F(Pkcs12Test, PemProfileFromPfxProfile) {
    PFXProfile profile;
    profile.serial = QStringLiteral("ab12");
    profile.name = QStringLiteral("Laptop");
    profile.identity = QStringLiteral("ab12@velumi.org");
    profile.radiusCN = QStringLiteral("radius.velumi.org");
    profile.password = SecretBuffer::fromText(QStringLiteral("quorbint"));
    profile.data =
        SecretBuffer::fromText(QString::fromLatin1(pki->read(QStringLiteral("legacy.p12")).toBase64()));

    const PEMProfile pem = PEMProfile::fromPFXProfile(profile);
    EXPECT_EQ(static_cast<const Profile&>(pem), static_cast<const Profile&>(profile));
    EXPECT_EQ(pem.identity, profile.identity);
    EXPECT_EQ(pem.serverName, profile.radiusCN);
    expectClientPem(Api::Pkcs12Pem{pem.privateKey, pem.clientCert});

    profile.data = SecretBuffer::fromText(QStringLiteral("not base64 at all!"));
    EXPECT_THROW(PEMProfile::fromPFXProfile(profile), FormatError);
    profile.data =
        SecretBuffer::fromText(QString::fromLatin1(pki->read(QStringLiteral("legacy.p12")).toBase64()));
    profile.password = SecretBuffer::fromText(QStringLiteral("wrong"));
    EXPECT_THROW(PEMProfile::fromPFXProfile(profile), CryptoError);
}

// Old algorithms are for old bundles only: after a legacy bundle was read, the process-wide default
// library context still offers none of them, and it still offers the default algorithms.
TEST_F(Pkcs12Test, LegacyAlgorithmsStayOutOfTheDefaultContext) {
    expectClientPem(
        Api::getPEMFromVelumiPkcs12(pki->read(QStringLiteral("legacy.p12")), QStringLiteral("quorbint")));
    EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
    EvpCipherPtr rc2(EVP_CIPHER_fetch(nullptr, "RC2-40-CBC", nullptr));
    EXPECT_FALSE(rc2) << "RC2 is available to the whole process";
    ERR_clear_error();
    EvpCipherPtr aes(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    EXPECT_TRUE(aes) << "the default provider is no longer available to the whole process";
    expectClientPem(Api::getPEMFromVelumiPkcs12(pki->read(QStringLiteral("modern.p12")), QString()));
}

} // namespace
