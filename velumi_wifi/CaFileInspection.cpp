/*
 * Judges a CA file by whether its first certificate alone can anchor the others. inspectCaFile()
 * parses the text, requires a self-signed certificate in front, and then has OpenSSL build a chain
 * from each intermediate to that one. The first check that fails decides the verdict.
 */
#include "velumi_wifi/CaFileInspection.h"

#include "platform/handles/OpenSslPtr.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>
#include <vector>

namespace {

std::vector<X509Ptr> certificatesOf(const QByteArray& pem) {
    std::vector<X509Ptr> certificates;
    const BioPtr input(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    // A BIO that could not be created skips the loop, so the caller sees an empty list and answers
    // noCertificate.
    while (input) {
        X509Ptr certificate(PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr));
        if (!certificate) {
            break;
        }
        certificates.push_back(std::move(certificate));
    }
    ERR_clear_error(); // the end of the file reads as an error
    return certificates;
}

bool selfSigned(X509* certificate) {
    return X509_check_issued(certificate, certificate) == X509_V_OK;
}

// Whether `certificate` verifies up to `root` alone, with the file's other certificates as the
// untrusted chain.
bool chainsUpTo(X509* certificate, X509* root, STACK_OF(X509) * untrusted) {
    // The store holds `root` alone, so a chain that ends at another root of the file fails
    // although that root is among the untrusted certificates.
    const X509StorePtr store(X509_STORE_new());
    const X509StoreCtxPtr context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_add_cert(store.get(), root) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), certificate, untrusted) != 1) {
        return false;
    }
    // Without this flag an expired intermediate would fail the check.
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_NO_CHECK_TIME);
    const bool verified = X509_verify_cert(context.get()) == 1;
    ERR_clear_error();
    return verified;
}

} // namespace

namespace wifi {

CaFileVerdict inspectCaFile(const QByteArray& pem) {
    const std::vector<X509Ptr> certificates = certificatesOf(pem);
    if (certificates.empty()) {
        return CaFileVerdict::noCertificate;
    }
    X509* const first = certificates.front().get();
    if (!selfSigned(first)) {
        return CaFileVerdict::intermediateFirst;
    }
    const X509StackPtr untrusted(sk_X509_new_null());
    for (const X509Ptr& certificate : certificates) {
        // The stack owns a reference of its own.
        if (X509_up_ref(certificate.get()) == 1 && sk_X509_push(untrusted.get(), certificate.get()) == 0) {
            // A failed push leaves the reference just taken without an owner, so it is given back
            // here.
            X509_free(certificate.get());
        }
    }
    // Further roots are skipped, so a file of roots alone gives rootFirst. With R1, R2, I, where
    // only R2 issued I, the verdict is intermediatesNotCovered; with R2 in front it is rootFirst.
    for (const X509Ptr& certificate : certificates) {
        if (!selfSigned(certificate.get()) && !chainsUpTo(certificate.get(), first, untrusted.get())) {
            return CaFileVerdict::intermediatesNotCovered;
        }
    }
    return CaFileVerdict::rootFirst;
}

} // namespace wifi
