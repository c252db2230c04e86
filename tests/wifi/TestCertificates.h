#pragma once

#include "velumi_api_package/PFXProfile.h"

#include <QByteArray>
#include <QString>

// A CA and a client certificate signed by it, made with OpenSSL for the tests (RSA 2048, SHA-256).
struct TestCertificates {
    QString caCert;     // PEM "CERTIFICATE"
    QString clientCert; // PEM "CERTIFICATE"
    QString privateKey; // PEM "PRIVATE KEY" (unencrypted PKCS#8) of the client certificate

    // Made once per test program (key generation takes a moment).
    static const TestCertificates& shared();
    static TestCertificates generate();

    // The client key and certificate as a PKCS#12 bundle under the given password.
    QByteArray pkcs12(const QString& password) const;
    // A device profile as the service issues it: this bundle (under the given password), identity
    // "anonymous-7f3a@example.org", RADIUS server "radius.example.org" and this CA.
    PFXProfile profile(const QString& password = QString()) const;
    // The client key as PEM PKCS#8 encrypted under the given password.
    QByteArray encryptedPrivateKey(const QByteArray& password) const;
};
