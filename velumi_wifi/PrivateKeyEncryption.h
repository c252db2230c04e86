#pragma once

#include <QByteArray>

namespace wifi {

// A fresh random password for an encrypted key file: 32 random bytes as 64 hexadecimal digits.
QByteArray newKeyPassword();

// Re-encrypts a private key (PEM: PKCS#8 or a traditional key, unencrypted) as PEM PKCS#8 ("ENCRYPTED
// PRIVATE KEY", AES-256-CBC with a PBKDF2 key) under the given password. Fails with a PlatformException
// (code "INVALID_ARGUMENTS") when the text holds no readable unencrypted key; the message never quotes
// the key.
QByteArray encryptPrivateKey(const QByteArray& pem, const QByteArray& password);

} // namespace wifi
