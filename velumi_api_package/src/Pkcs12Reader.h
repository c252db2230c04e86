#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The entries of a PKCS#12 bundle as PEM texts. The certificate that belongs to the private key is
// told apart by its public key, not by its position in the bundle.
struct Pkcs12Contents {
    std::optional<QString> privateKey;  // unencrypted PKCS#8 ("PRIVATE KEY")
    std::optional<QString> certificate; // the certificate of the private key ("CERTIFICATE")
    QStringList otherCertificates;      // every other certificate, in the bundle's order
};

// Opens a bundle with its password; an empty password also opens a bundle without one. Bundles made
// with old algorithms (RC2-40, 3DES, SHA-1 MAC) open as well as modern ones. Throws CryptoError when
// the bundle is damaged or the password is wrong.
Pkcs12Contents readPkcs12(const QByteArray& bundle, const QString& password);

// The same without the private key: it stays inside OpenSSL, which cleanses it when it is freed, so a
// caller that needs only the certificates never holds the key's PEM.
Pkcs12Contents readPkcs12Certificates(const QByteArray& bundle, const QString& password);
