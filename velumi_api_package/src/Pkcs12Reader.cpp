#include "velumi_api_package/src/Pkcs12Reader.h"

#include "platform/handles/OpenSslPtr.h"
#include "velumi_api_package/CryptoError.h"

#include <functional>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

// Old bundles (RC2-40) need OpenSSL's "legacy" provider. It is loaded into a library context of its
// own, together with the "default" provider that the rest of a bundle needs, and that context is used
// only for a bundle that the process-wide default context cannot open: the outdated algorithms stay
// out of reach of everything else the process does (TLS, tokens).
class LegacyContext {
public:
    static LegacyContext& instance() {
        static LegacyContext context;
        return context;
    }

    // Null when OpenSSL's legacy provider cannot be loaded.
    OSSL_LIB_CTX* get() const { return m_legacy && m_default ? m_context.get() : nullptr; }

private:
    LegacyContext()
        : m_context(OSSL_LIB_CTX_new())
        , m_legacy(m_context ? OSSL_PROVIDER_load(m_context.get(), "legacy") : nullptr)
        , m_default(m_context ? OSSL_PROVIDER_load(m_context.get(), "default") : nullptr) {
        ERR_clear_error();
    }

    OsslLibCtxPtr m_context;
    OsslProviderPtr m_legacy;
    OsslProviderPtr m_default;
};

// Makes `context` this thread's default library context while it lives; every OpenSSL call without
// an explicit context (d2i, PKCS12_parse, the PEM encoders) then uses it.
class DefaultContextSwitch {
public:
    explicit DefaultContextSwitch(OSSL_LIB_CTX* context)
        : m_previous(OSSL_LIB_CTX_set0_default(context)) {}
    ~DefaultContextSwitch() { OSSL_LIB_CTX_set0_default(m_previous); }
    DefaultContextSwitch(const DefaultContextSwitch&) = delete;
    DefaultContextSwitch& operator=(const DefaultContextSwitch&) = delete;

private:
    OSSL_LIB_CTX* m_previous;
};

QString openSslReason() {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) {
        return QStringLiteral("no further detail");
    }
    const char* reason = ERR_reason_error_string(code);
    return reason ? QString::fromUtf8(reason) : QStringLiteral("error %1").arg(code);
}

QString toPem(const std::function<int(BIO*)>& write) {
    // A secure memory BIO: its buffer is cleansed when it grows and when it is freed, so no freed
    // block keeps a part of the private key's PEM.
    BioPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio || write(bio.get()) != 1) {
        throw CryptoError(QStringLiteral("An entry of the PKCS#12 bundle could not be written as PEM: ") +
                          openSslReason());
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    const QString pem = QString::fromLatin1(data, length);
    OPENSSL_cleanse(data, static_cast<size_t>(length));
    return pem;
}

} // namespace

namespace {

enum class Entries { all, certificatesOnly };

Pkcs12Contents readBundle(const QByteArray& bundle, const QString& password, Entries entries) {
    ERR_clear_error();

    BioPtr input(BIO_new_mem_buf(bundle.constData(), static_cast<int>(bundle.size())));
    Pkcs12Ptr p12(input ? d2i_PKCS12_bio(input.get(), nullptr) : nullptr);
    if (!p12) {
        throw CryptoError(QStringLiteral("The data is not a readable PKCS#12 bundle: ") + openSslReason());
    }

    QByteArray passwordUtf8 = password.toUtf8();
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    STACK_OF(X509)* rawOthers = nullptr;
    const int parsed = PKCS12_parse(p12.get(), passwordUtf8.constData(), &rawKey, &rawCert, &rawOthers);
    OPENSSL_cleanse(passwordUtf8.data(), static_cast<size_t>(passwordUtf8.size()));
    EvpPkeyPtr key(rawKey);
    X509Ptr cert(rawCert);
    X509StackPtr others(rawOthers);
    if (parsed != 1) {
        throw CryptoError(
            QStringLiteral("The PKCS#12 bundle could not be opened (wrong password or damaged bundle): ") +
            openSslReason());
    }

    Pkcs12Contents contents;
    if (key && entries == Entries::all) {
        contents.privateKey = toPem([&](BIO* bio) {
            return PEM_write_bio_PKCS8PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    }
    if (cert) {
        contents.certificate = toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    }
    for (int i = 0; others && i < sk_X509_num(others.get()); ++i) {
        X509* other = sk_X509_value(others.get(), i);
        contents.otherCertificates.append(toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, other); }));
    }
    ERR_clear_error();
    return contents;
}

} // namespace

namespace {

Pkcs12Contents readEither(const QByteArray& bundle, const QString& password, Entries entries) {
    try {
        return readBundle(bundle, password, entries);
    } catch (const CryptoError& error) {
        OSSL_LIB_CTX* legacy = LegacyContext::instance().get();
        if (!legacy) {
            throw CryptoError(error.message() +
                              QStringLiteral(" (OpenSSL's legacy provider is not available: "
                                             "bundles made with old algorithms cannot be opened)"));
        }
        // An old bundle, a wrong password or a damaged bundle: the legacy context tells them apart.
        const DefaultContextSwitch useLegacy(legacy);
        return readBundle(bundle, password, entries);
    }
}

} // namespace

Pkcs12Contents readPkcs12(const QByteArray& bundle, const QString& password) {
    return readEither(bundle, password, Entries::all);
}

Pkcs12Contents readPkcs12Certificates(const QByteArray& bundle, const QString& password) {
    return readEither(bundle, password, Entries::certificatesOnly);
}
