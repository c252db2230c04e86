/*
 * Makes RSA and P-256 keys, issues and verifies X.509 certificates, converts keys and certificates
 * to and from PEM and DER, builds PKCS#12 bundles and encrypts with RSA and AES. The encoders
 * write into a memory BIO and copy its bytes into a string; the decoders read the caller's bytes
 * in place. throwOpenSslError turns failed OpenSSL calls into exceptions and empties the thread's
 * error queue, the one piece of state that the functions share. An RAII handle takes each new
 * OpenSSL object as soon as it exists, so an exception halfway frees it.
 */
#include "dev_service/Pki.h"

#include "dev_service/Encoding.h"

#include <QByteArray>
#include <ctime>
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdexcept>

namespace devservice {

namespace {

// The pointer that BIO_get_mem_data hands out belongs to the BIO, so the bytes are copied while
// the BIO still lives. The explicit length matters for DER, which can contain zero bytes that
// would end a C string early.
std::string bioContents(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

BioPtr memoryBio() {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio) {
        throwOpenSslError("cannot create a memory buffer");
    }
    return bio;
}

// The BIO refers to the caller's memory without copying it, so the bytes must outlive the BIO. The
// decoders below keep to this by finishing the parse before they return. The length is passed on,
// so the view needs no terminating zero.
BioPtr readOnlyBio(std::string_view bytes) {
    BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio) {
        throwOpenSslError("cannot create a memory buffer");
    }
    return bio;
}

void setTime(ASN1_TIME* field, std::chrono::system_clock::time_point time) {
    if (!ASN1_TIME_set(field, std::chrono::system_clock::to_time_t(time))) {
        throwOpenSslError("cannot set a certificate date");
    }
}

// A null issuer means self-signed: the certificate then plays both roles in the context. The
// context is what lets values such as "hash" and "keyid:always" be computed from the certificates
// at hand. No configuration database is attached, so the value text must be complete in itself.
// X509_add_ext stores a copy at the end of the list (-1), and the local handle frees the original.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    X509ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension || !X509_add_ext(certificate, extension.get(), -1)) {
        throwOpenSslError("cannot add the certificate extension " + value);
    }
}

std::string subjectAltNames(const CertificateRequest& request) {
    std::string names;
    for (const auto& dns : request.dnsNames) {
        names += (names.empty() ? "" : ",") + std::string("DNS:") + dns;
    }
    for (const auto& ip : request.ipAddresses) {
        names += (names.empty() ? "" : ",") + std::string("IP:") + ip;
    }
    return names;
}

std::string pkcs12ToDer(PKCS12* bundle) {
    auto bio = memoryBio();
    if (!i2d_PKCS12_bio(bio.get(), bundle)) {
        throwOpenSslError("cannot encode the PKCS#12 bundle");
    }
    return bioContents(bio.get());
}

} // namespace

void throwOpenSslError(const std::string& what) {
    // The oldest queued error is usually the closest to the cause. The rest are dropped so that
    // they can't be reported as the reason for a later, unrelated failure. A code of 0 means that
    // OpenSSL queued nothing, and then the message is `what` alone.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        throw std::runtime_error(what);
    }
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    throw std::runtime_error(what + ": " + reason);
}

EvpPkeyPtr generateRsaKey(int bits) {
    EvpPkeyPtr key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!key) {
        throwOpenSslError("cannot generate an RSA key");
    }
    return key;
}

EvpPkeyPtr generateEcKey() {
    EvpPkeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        throwOpenSslError("cannot generate an EC key");
    }
    return key;
}

std::string newSerialHex() {
    // Eight bytes become 16 digits. The mask clears the sign bit and the OR sets bit 4, so the
    // first digit is 1, 3, 5 or 7: a first byte of 0x00 becomes 0x10, 0x8A becomes 0x1A and 0xFF
    // becomes 0x7F.
    auto bytes = randomBytes(8);
    // Positive, and no leading zero digit, so that the text survives a round trip through a BIGNUM.
    bytes[0] = static_cast<char>((static_cast<unsigned char>(bytes[0]) & 0x7f) | 0x10);
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return raw.toHex().toUpper().toStdString();
}

std::string serialHexOf(const X509* certificate) {
    BignumPtr number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
    if (!number) {
        throwOpenSslError("cannot read the certificate serial");
    }
    // BN_bn2hex prints upper-case digits, so a serial made by newSerialHex comes back as the same
    // text and can be compared as a string. The text is copied into the result before its handle
    // frees it.
    OpenSslStringPtr text(BN_bn2hex(number.get()));
    if (!text) {
        throwOpenSslError("cannot print the certificate serial");
    }
    return text.get();
}

// Fills in the certificate from the request and signs it at the end. The steps depend on each
// other: the subject must be complete before a self-signed certificate copies it as its issuer,
// and the public key must be set before the key identifiers are derived from it.
X509Ptr issueCertificate(const CertificateRequest& request, EVP_PKEY* subjectKey, X509* issuer,
                         EVP_PKEY* issuerKey) {
    X509Ptr certificate(X509_new());
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    if (!certificate || !X509_set_version(certificate.get(), 2)) {
        throwOpenSslError("cannot create a certificate");
    }
    // BN_hex2bn allocates the number because the pointer starts out null; the handle below then
    // takes ownership. Text that doesn't begin with a hexadecimal digit, the empty string
    // included, converts nothing and throws.
    BIGNUM* rawSerial = nullptr;
    if (!BN_hex2bn(&rawSerial, request.serialHex.c_str())) {
        throwOpenSslError("invalid certificate serial");
    }
    BignumPtr serial(rawSerial);
    if (!BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get()))) {
        throwOpenSslError("cannot set the certificate serial");
    }
    setTime(X509_getm_notBefore(certificate.get()), request.notBefore);
    setTime(X509_getm_notAfter(certificate.get()), request.notAfter);

    // This pointer leads into the certificate itself, so adding the entry changes the certificate
    // directly. X509_set_issuer_name, by contrast, stores a copy of the name it is given.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    const auto* cn = reinterpret_cast<const unsigned char*>(request.commonName.c_str());
    if (!X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, cn, -1, -1, 0) ||
        !X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : subject) ||
        !X509_set_pubkey(certificate.get(), subjectKey)) {
        throwOpenSslError("cannot fill in the certificate");
    }

    // The subject key identifier has to come first. In a self-signed certificate the authority key
    // identifier is taken from it, and "always" makes a missing one an error.
    addExtension(certificate.get(), issuer, NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), issuer, NID_authority_key_identifier, "keyid:always");
    switch (request.kind) {
    case CertificateRequest::Kind::authority:
        addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (!request.nameConstraints.empty()) {
            addExtension(certificate.get(), issuer, NID_name_constraints, request.nameConstraints);
        }
        break;
    case CertificateRequest::Kind::tlsServer:
        addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        // keyEncipherment covers the RSA key exchange, where the client encrypts a secret to the
        // server's key. An EC key can only sign or agree on a key, so it gets digitalSignature
        // alone.
        addExtension(certificate.get(), issuer, NID_key_usage,
                     EVP_PKEY_get_base_id(subjectKey) == EVP_PKEY_RSA
                         ? "critical,digitalSignature,keyEncipherment"
                         : "critical,digitalSignature");
        addExtension(certificate.get(), issuer, NID_ext_key_usage, "serverAuth");
        break;
    case CertificateRequest::Kind::tlsClient:
        addExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(certificate.get(), issuer, NID_ext_key_usage, "clientAuth");
        break;
    }
    if (const auto names = subjectAltNames(request); !names.empty()) {
        addExtension(certificate.get(), issuer, NID_subject_alt_name, names);
    }
    // The signature covers all the fields and extensions above, so anything changed after this
    // point would invalidate it.
    if (!X509_sign(certificate.get(), issuerKey, EVP_sha256())) {
        throwOpenSslError("cannot sign the certificate");
    }
    return certificate;
}

// The authority is the only trust anchor and no intermediates are supplied. OpenSSL's default
// rules want the chain to end in a self-signed certificate, so passing an intermediate CA as
// `authority` gives false. The validity dates of both certificates are checked against the current
// time.
bool isIssuedBy(X509* certificate, X509* authority) {
    X509StorePtr store(X509_STORE_new());
    X509StoreCtxPtr context(X509_STORE_CTX_new());
    if (!store || !context || !X509_STORE_add_cert(store.get(), authority) ||
        !X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr)) {
        throwOpenSslError("cannot set up certificate verification");
    }
    const bool valid = X509_verify_cert(context.get()) == 1;
    // A failed verification is an ordinary answer here, not an exception. Errors it may have
    // queued are removed, or the next throwOpenSslError could report them as its own reason.
    ERR_clear_error();
    return valid;
}

std::chrono::system_clock::time_point notAfterOf(const X509* certificate) {
    struct tm parts {};
    if (!ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &parts)) {
        throwOpenSslError("cannot read the certificate's end date");
    }
    // ASN1_TIME_to_tm gives the fields in UTC, and timegm reads them as UTC. mktime would read
    // them as local time and shift the result by the zone's offset.
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

std::string certificateToPem(X509* certificate) {
    auto bio = memoryBio();
    if (!PEM_write_bio_X509(bio.get(), certificate)) {
        throwOpenSslError("cannot write the certificate as PEM");
    }
    return bioContents(bio.get());
}

std::string certificateToDer(X509* certificate) {
    auto bio = memoryBio();
    if (!i2d_X509_bio(bio.get(), certificate)) {
        throwOpenSslError("cannot write the certificate as DER");
    }
    return bioContents(bio.get());
}

std::string privateKeyToPem(EVP_PKEY* key) {
    auto bio = memoryBio();
    if (!PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)) {
        throwOpenSslError("cannot write the private key as PEM");
    }
    return bioContents(bio.get());
}

X509Ptr certificateFromPem(std::string_view pem) {
    auto bio = readOnlyBio(pem);
    // The PEM reader skips text ahead of the certificate block and reads one certificate, so of a
    // chain only the first is returned.
    X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        throwOpenSslError("not a PEM certificate");
    }
    return certificate;
}

X509Ptr certificateFromDer(std::string_view der) {
    auto bio = readOnlyBio(der);
    X509Ptr certificate(d2i_X509_bio(bio.get(), nullptr));
    if (!certificate) {
        throwOpenSslError("not a DER certificate");
    }
    return certificate;
}

EvpPkeyPtr privateKeyFromPem(std::string_view pem) {
    auto bio = readOnlyBio(pem);
    EvpPkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        throwOpenSslError("not a PEM private key");
    }
    return key;
}

namespace {

// The bundle's friendly name is a BMPString, which cannot hold a character beyond U+FFFF (an emoji in
// the profile's name): such a character becomes U+FFFD there. The name itself is kept as given.
std::string bmpFriendlyName(const std::string& name) {
    std::string result;
    const auto* text = reinterpret_cast<const unsigned char*>(name.data());
    int left = static_cast<int>(name.size());
    while (left > 0) {
        unsigned long codePoint = 0;
        // UTF8_getc returns how many bytes the character took, or a value of 0 or less when the
        // bytes are malformed or cut short. The input moves on by that count, not by the count
        // written: U+1F600 takes 4 bytes in, while its replacement U+FFFD puts 3 bytes out.
        const int read = UTF8_getc(text, left, &codePoint);
        if (read <= 0) {
            throw std::invalid_argument("the profile name is not UTF-8");
        }
        unsigned char encoded[6];
        const int written = UTF8_putc(encoded, sizeof encoded, codePoint > 0xFFFF ? 0xFFFD : codePoint);
        result.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
        text += read;
        left -= read;
    }
    return result;
}

} // namespace

std::string makePkcs12(EVP_PKEY* key, X509* certificate, const std::string& password,
                       const std::string& friendlyName) {
    const std::string bmpName = bmpFriendlyName(friendlyName);
    // PKCS12_create would choose the MAC digest itself, so -1 makes it leave the MAC out, and
    // PKCS12_set_mac adds one with SHA-256 and a random salt. When both key and certificate are
    // given they must match, or the creation fails.
    Pkcs12Ptr bundle(PKCS12_create(password.c_str(), bmpName.c_str(), key, certificate, nullptr,
                                   NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, -1, 0));
    if (!bundle ||
        !PKCS12_set_mac(bundle.get(), password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256())) {
        throwOpenSslError("cannot create the PKCS#12 bundle");
    }
    return pkcs12ToDer(bundle.get());
}

std::string makeLegacyPkcs12(EVP_PKEY* key, X509* certificate, const std::string& password,
                             const std::string& friendlyName) {
    OsslLibCtxPtr context(OSSL_LIB_CTX_new());
    if (!context) {
        throwOpenSslError("cannot create a library context");
    }
    // RC2 comes from the legacy provider, but 3DES and SHA-1 come from the default one. Loading a
    // provider explicitly stops OpenSSL from loading the default by itself, so both are needed in
    // this context.
    OsslProviderPtr legacy(OSSL_PROVIDER_load(context.get(), "legacy"));
    OsslProviderPtr standard(OSSL_PROVIDER_load(context.get(), "default"));
    if (!legacy || !standard) {
        throwOpenSslError("cannot load the legacy OpenSSL provider");
    }
    const std::string bmpName = bmpFriendlyName(friendlyName);
    Pkcs12Ptr bundle(PKCS12_create_ex(password.c_str(), bmpName.c_str(), key, certificate, nullptr,
                                      NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC,
                                      PKCS12_DEFAULT_ITER, -1, 0, context.get(), nullptr));
    if (!bundle ||
        !PKCS12_set_mac(bundle.get(), password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha1())) {
        throwOpenSslError("cannot create the legacy PKCS#12 bundle");
    }
    auto der = pkcs12ToDer(bundle.get());
    bundle.reset(); // before its library context goes
    return der;
}

std::string rsaEncryptPkcs1(EVP_PKEY* key, std::string_view plain) {
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new(key, nullptr));
    // These calls can return negative values as well as 0 on failure, for example for a key type
    // that can't encrypt, so the test is `<= 0` and not `!`.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) {
        throwOpenSslError("cannot set up RSA encryption");
    }
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    std::size_t length = 0;
    // With a null output the call only reports the largest size the result can have, 256 bytes for
    // a 2048-bit key. The second call takes that as the buffer's capacity and replaces it with the
    // bytes written. The padding needs at least 11 bytes, so such a key encrypts up to 245 bytes,
    // and longer input throws.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &length, in, plain.size()) <= 0) {
        throwOpenSslError("cannot size the RSA encryption");
    }
    std::string out(length, '\0');
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in,
                         plain.size()) <= 0) {
        throwOpenSslError("RSA encryption failed");
    }
    out.resize(length);
    return out;
}

std::string aesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    const EVP_CIPHER* cipher = nullptr;
    // OpenSSL reads as many key and IV bytes as the cipher calls for and is never told the length
    // of either view. Both sizes are therefore checked before the raw pointers are handed over.
    switch (key.size()) {
    case 16:
        cipher = EVP_aes_128_cbc();
        break;
    case 24:
        cipher = EVP_aes_192_cbc();
        break;
    case 32:
        cipher = EVP_aes_256_cbc();
        break;
    default:
        throw std::invalid_argument("an AES key has 16, 24 or 32 bytes");
    }
    if (iv.size() != 16) {
        throw std::invalid_argument("an AES-CBC initialisation vector has 16 bytes");
    }
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    if (!context || !EVP_EncryptInit_ex(context.get(), cipher, nullptr,
                                        reinterpret_cast<const unsigned char*>(key.data()),
                                        reinterpret_cast<const unsigned char*>(iv.data()))) {
        throwOpenSslError("cannot set up AES encryption");
    }
    // Padding adds 1 to 16 bytes, so 16 extra are enough for every input. For 20 bytes, Update
    // writes one full block (16) and Final the padded rest (16), and the 36-byte buffer is cut to
    // 32. Input of exactly 16 bytes also gives 32, and empty input gives 16.
    std::string out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (!EVP_EncryptUpdate(context.get(), outBytes, &written,
                           reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) ||
        !EVP_EncryptFinal_ex(context.get(), outBytes + written, &last)) {
        throwOpenSslError("AES encryption failed");
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

} // namespace devservice
