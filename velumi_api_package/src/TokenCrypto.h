#pragma once

// The cryptography of the sign-in with OpenSSL: secure random texts and the decryption of
// the certificate grant's answer (RSA with PKCS#1 v1.5 padding for the AES key, AES-CBC for the
// tokens). Failures are CryptoErrors whose messages never carry key material or plain text.

#include <QByteArray>
#include <QString>

// `count` bytes from the operating system's secure random source (OpenSSL's RAND_bytes).
QByteArray secureRandomBytes(qsizetype count);

// `length` characters of `alphabet` (1 to 256 characters), each drawn uniformly with
// secureRandomBytes: bytes that would favour the first characters of the alphabet are discarded.
QString secureRandomString(qsizetype length, const QString& alphabet);

// Whether the two are the same bytes, in a time that depends on their lengths only (CRYPTO_memcmp):
// for the secrets of the sign-in (state, nonce) that an answer must repeat.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

// Decrypts `cipherText` with the RSA private key of an unencrypted PEM (PKCS#8 or PKCS#1), padding
// PKCS#1 v1.5 (block type 2).
QByteArray rsaPkcs1Decrypt(const QString& privateKeyPem, const QByteArray& cipherText);

// Decrypts one token member of the certificate grant: the first 16 bytes are the initialisation
// vector, the rest AES-CBC cipher text (a non-empty multiple of 16 bytes) under `key`, whose length
// (16, 24 or 32 bytes) selects AES-128, AES-192 or AES-256. The plain text ends in PKCS#7 padding
// (1 to 16 bytes, each holding their count), which is checked whole and removed: a wrong key fails.
QByteArray aesCbcDecrypt(const QByteArray& key, const QByteArray& data);

// aesCbcDecrypt, for a plain text that must be a token (JWT characters only): a wrong key whose
// output happens to end in valid padding fails too.
QString decryptToken(const QByteArray& key, const QByteArray& data);
