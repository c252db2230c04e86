#include "TestCertificates.h"

#include "platform/handles/OpenSslPtr.h"

#include <QDateTime>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdexcept>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

EvpPkeyPtr newKey() {
    EvpPkeyPtr key(EVP_RSA_gen(2048));
    check(key != nullptr, "RSA key generation failed");
    return key;
}

X509Ptr newCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                       long serial) {
    X509Ptr cert(X509_new());
    check(cert != nullptr, "X509_new");
    X509_set_version(cert.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(cert.get(), key);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    const X509ExtensionPtr constraints(
        X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE"));
    check(constraints && X509_add_ext(cert.get(), constraints.get(), -1) == 1, "basic constraints");
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

QString certificatePem(X509* cert) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM_write_bio_X509");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, size);
}

EvpPkeyPtr readKey(const QString& pem) {
    const QByteArray bytes = pem.toLatin1();
    const BioPtr bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
    EvpPkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "reading the test key");
    return key;
}

X509Ptr readCertificate(const QString& pem) {
    const QByteArray bytes = pem.toLatin1();
    const BioPtr bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "reading the test certificate");
    return cert;
}

} // namespace

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates certificates = generate();
    return certificates;
}

TestCertificates TestCertificates::generate() {
    const EvpPkeyPtr caKey = newKey();
    const X509Ptr ca = newCertificate("velumi test CA", caKey.get(), nullptr, nullptr, true, 1);
    const EvpPkeyPtr clientKey = newKey();
    const X509Ptr client =
        newCertificate("device@example.org", clientKey.get(), ca.get(), caKey.get(), false, 2);

    const BioPtr keyBio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_PKCS8PrivateKey(keyBio.get(), clientKey.get(), nullptr, nullptr, 0, nullptr,
                                        nullptr) == 1,
          "PEM_write_bio_PKCS8PrivateKey");
    char* data = nullptr;
    const long size = BIO_get_mem_data(keyBio.get(), &data);
    return TestCertificates{
        .caCert = certificatePem(ca.get()),
        .clientCert = certificatePem(client.get()),
        .privateKey = QString::fromLatin1(data, size),
    };
}

QByteArray TestCertificates::pkcs12(const QString& password) const {
    const EvpPkeyPtr key = readKey(privateKey);
    const X509Ptr cert = readCertificate(clientCert);
    const QByteArray pass = password.toUtf8();
    const Pkcs12Ptr bundle(
        PKCS12_create(pass.constData(), "device", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
    check(bundle != nullptr, "PKCS12_create");
    const BioPtr bio(BIO_new(BIO_s_mem()));
    check(i2d_PKCS12_bio(bio.get(), bundle.get()) == 1, "i2d_PKCS12_bio");
    char* out = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &out);
    return QByteArray(out, size);
}

QByteArray TestCertificates::encryptedPrivateKey(const QByteArray& password) const {
    const EvpPkeyPtr key = readKey(privateKey);
    const BioPtr bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), EVP_aes_128_cbc(), password.constData(),
                                        static_cast<int>(password.size()), nullptr, nullptr) == 1,
          "encrypting the test key");
    char* out = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &out);
    return QByteArray(out, size);
}

PFXProfile TestCertificates::profile(const QString& password) const {
    PFXProfile p;
    p.serial = QStringLiteral("4b1f0c");
    p.name = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    p.creationTime = QDateTime::currentDateTimeUtc();
    p.expirationTime = p.creationTime.addYears(1);
    p.lastLogin = p.creationTime;
    p.deviceType = QStringLiteral("Linux");
    p.owner = QStringLiteral("jane@example.org");
    p.data = SecretBuffer::fromText(QString::fromLatin1(pkcs12(password).toBase64()));
    p.identity = QStringLiteral("anonymous-7f3a@example.org");
    p.radiusCN = QStringLiteral("radius.example.org");
    p.radiusCA = caCert;
    p.password = SecretBuffer::fromText(password);
    return p;
}
