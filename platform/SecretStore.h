#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The user's desktop keyring, reached through the Secret Service (libsecret). Every entry of the
// application is an item of the schema "org.velumi.Connect.Secret" with one attribute "key" (the
// entry's name, such as "access-token") and the label "velumi: " + key; the value is the entry's text.
//
// All operations are asynchronous and complete on the calling (UI) thread. They fail with a
// PlatformException naming the Secret Service when the keyring cannot be reached or is locked; they
// never hang waiting for a keyring that is not there. No error text carries a stored value.
class SecretStore {
public:
    static inline const QString schemaName = QStringLiteral("org.velumi.Connect.Secret");
    static inline const QString keyAttribute = QStringLiteral("key");
    static inline const QString labelPrefix = QStringLiteral("velumi: ");

    // Error codes of the PlatformExceptions raised here.
    static inline const QString unavailableCode = QStringLiteral("SECRET_SERVICE_UNAVAILABLE");
    static inline const QString lockedCode = QStringLiteral("SECRET_SERVICE_LOCKED");

    // The text stored under the key, or nothing when the key holds nothing.
    static QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the text under the key, replacing what was there.
    static QCoro::Task<> write(QString key, QString value);
    // Removes the key's entry; a key that holds nothing is not an error.
    static QCoro::Task<> remove(QString key);
    // Removes every entry of this application and nothing else of the user's keyring.
    static QCoro::Task<> removeAll();
};
