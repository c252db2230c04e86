/*
 * Puts the certificates of a PEM text into the order the CA file needs and checks an existing file
 * against that same order. caFileFor() parses, orders, writes PEM again and then tests the size;
 * caFileOrderFault() parses and compares each place with what caFileOrder() would give. The
 * X509Ptr vector made by the parser owns the certificates, and the ordering passes around plain
 * pointers into it, so that vector must outlive every order made from it.
 */
#include "velumi_wifi/CaFile.h"

#include "platform/PlatformException.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_wifi/WifiModule.h"

#include <algorithm>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <vector>

namespace {

// A text without a readable certificate gives an empty list, not an exception; both callers turn
// that into their own message.
std::vector<X509Ptr> certificatesIn(const QByteArray& pem) {
    std::vector<X509Ptr> certificates;
    // The BIO reads straight from the bytes of `pem` without copying them, so `pem` must stay
    // unchanged until the loop is done.
    const BioPtr bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    if (!bio) {
        return certificates;
    }
    while (X509Ptr certificate{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
        certificates.push_back(std::move(certificate));
    }
    // The end of the text shows as an error too; a broken certificate block ends the list there.
    ERR_clear_error();
    return certificates;
}

// The 1 asks OpenSSL to verify the signature with the certificate's own key as well as compare
// names. An error counts as not self-signed.
bool isSelfSigned(X509* certificate) {
    return X509_self_signed(certificate, 1) == 1;
}

// X509_check_issued only compares fields such as names and key identifiers; the signature check
// then tells apart two issuers of the same name with different keys.
bool hasIssued(X509* issuer, X509* subject) {
    return X509_check_issued(issuer, subject) == X509_V_OK &&
           X509_verify(subject, X509_get0_pubkey(issuer)) == 1;
}

QString subjectOf(X509* certificate) {
    const OpenSslStringPtr text(X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0));
    return text ? QString::fromUtf8(text.get()) : QStringLiteral("(no name)");
}

// The self-signed certificate of `certificates` at the top of `start`'s chain, if the chain gets there.
X509* rootAbove(X509* start, const std::vector<X509Ptr>& certificates) {
    // With a bundle of A, B and R, where B issued A and R issued B, a start at A moves to B in the
    // first step and returns R in the second.
    X509* current = start;
    // A chain within the bundle is at most as long as the bundle (this also ends any loop).
    for (std::size_t step = 0; step < certificates.size(); ++step) {
        const auto issuer = std::find_if(certificates.begin(), certificates.end(), [&](const X509Ptr& c) {
            return c.get() != current && hasIssued(c.get(), current);
        });
        // The chain leaves the bundle here, so this certificate cannot decide the anchor.
        if (issuer == certificates.end()) {
            return nullptr;
        }
        if (isSelfSigned(issuer->get())) {
            return issuer->get();
        }
        current = issuer->get();
    }
    return nullptr;
}

// The bundle's certificates in the CA file's order; empty without a self-signed root.
std::vector<X509*> caFileOrder(const std::vector<X509Ptr>& certificates) {
    // Every certificate lands in exactly one of the two groups, so a result that is not empty has
    // as many entries as the input. caFileOrderFault() relies on this when it indexes both lists
    // alike.
    std::vector<X509*> roots;
    std::vector<X509*> intermediates;
    for (const X509Ptr& certificate : certificates) {
        (isSelfSigned(certificate.get()) ? roots : intermediates).push_back(certificate.get());
    }
    if (roots.empty()) {
        return {};
    }
    X509* anchor = roots.front();
    // The first intermediate that reaches a root decides. For a bundle of I, R1 and R2, where R2
    // issued I, the anchor is R2 and the order R2, R1, I.
    for (X509* intermediate : intermediates) {
        if (X509* root = rootAbove(intermediate, certificates)) {
            anchor = root;
            break;
        }
    }
    std::vector<X509*> order{anchor};
    std::copy_if(roots.begin(), roots.end(), std::back_inserter(order), [&](X509* c) { return c != anchor; });
    order.insert(order.end(), intermediates.begin(), intermediates.end());
    return order;
}

QByteArray pemOf(const std::vector<X509*>& certificates) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    for (X509* certificate : certificates) {
        if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
            ERR_clear_error();
            throw PlatformException(QStringLiteral("INSTALL_FAILED"),
                                    QStringLiteral("The CA file could not be written as PEM"));
        }
    }
    char* data = nullptr;
    // `data` points into the BIO's own buffer; the QByteArray copies the bytes before the BIO is
    // freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

} // namespace

namespace wifi {

QByteArray caFileFor(const QByteArray& bundlePem) {
    const std::vector<X509Ptr> certificates = certificatesIn(bundlePem);
    if (certificates.empty()) {
        throw PlatformException(
            QStringLiteral("INVALID_ARGUMENTS"),
            QStringLiteral("The RADIUS server's CA certificate text holds no certificate"));
    }
    const std::vector<X509*> order = caFileOrder(certificates);
    if (order.empty()) {
        throw PlatformException(
            wifi_module::caWithoutRoot,
            QStringLiteral("The RADIUS server's CA certificates hold no self-signed root (first: %1): "
                           "NetworkManager would give the supplicant only an intermediate CA to trust, "
                           "and the connection would fail")
                .arg(subjectOf(certificates.front().get())));
    }
    QByteArray file = pemOf(order);
    // Measured on the PEM written anew, not on the bundle, whose text outside the certificates is
    // dropped. Exactly 65536 bytes still pass.
    if (file.size() > maxConnectionFileSize) {
        throw PlatformException(
            wifi_module::caTooLarge,
            QStringLiteral("The RADIUS server's CA certificates take %1 bytes as PEM, more than the %2 "
                           "bytes NetworkManager accepts for a connection's file")
                .arg(file.size())
                .arg(maxConnectionFileSize));
    }
    return file;
}

std::optional<QString> caFileOrderFault(const QByteArray& caFilePem) {
    const std::vector<X509Ptr> certificates = certificatesIn(caFilePem);
    if (certificates.empty()) {
        return QStringLiteral("the CA file holds no certificate");
    }
    X509* first = certificates.front().get();
    if (!isSelfSigned(first)) {
        return QStringLiteral("the CA file starts with %1, which is not a self-signed root")
            .arg(subjectOf(first));
    }
    // Not empty, since the first certificate is a self-signed root by now, and as long as
    // `certificates`.
    const std::vector<X509*> expected = caFileOrder(certificates);
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        // Compares contents, not pointers, so two copies of one certificate may stand in for each
        // other. For R1, R2, I, where R2 issued I, certificate 1 is reported: R1 stands where R2
        // belongs.
        if (X509_cmp(certificates[i].get(), expected[i]) != 0) {
            return QStringLiteral("the CA file's certificate %1 is %2 where %3 belongs (first the root that "
                                  "anchors the intermediates, then the other roots, then the intermediates)")
                .arg(i + 1)
                .arg(subjectOf(certificates[i].get()), subjectOf(expected[i]));
        }
    }
    return std::nullopt;
}

} // namespace wifi
