#pragma once

#include "platform/SecretMemory.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

// The user's desktop keyring, reached through the Secret Service (libsecret, in the keyring module that
// the first operation loads: KeyringModule.h). Every entry of the
// application is an item of the schema "org.velumi.Connect.Secret" with one attribute "key" (the
// entry's name, such as "access-token") and the label "velumi: " + key; the value is the entry's text.
//
// All operations are asynchronous and complete on the calling (UI) thread. They fail with a
// PlatformException naming the Secret Service when the keyring cannot be reached or is locked, and
// when it does not answer within the time limit (two minutes: time for a person to answer an unlock
// prompt); they never hang waiting for a keyring that is not there. A keyring module that cannot be
// loaded fails them with the code "KEYRING_MODULE_MISSING", naming the places searched. No error text
// carries a stored value.
//
// Writes of a session carry the write generation current when the session's operation began (a sign-in,
// a token renewal, a profile request). Starting a new generation (a reset) outdates them: an outdated
// write does not start, and one that was under way when the generation changed is removed again once
// it lands. Either way it fails with `resetCode`.
class SecretStore {
public:
    static inline const QString schemaName = QStringLiteral("org.velumi.Connect.Secret");
    static inline const QString keyAttribute = QStringLiteral("key");
    static inline const QString labelPrefix = QStringLiteral("velumi: ");

    // Error codes of the PlatformExceptions raised here.
    static inline const QString unavailableCode = QStringLiteral("SECRET_SERVICE_UNAVAILABLE");
    static inline const QString lockedCode = QStringLiteral("SECRET_SERVICE_LOCKED");
    static inline const QString timeoutCode = QStringLiteral("SECRET_SERVICE_TIMEOUT");
    static inline const QString resetCode = QStringLiteral("SESSION_RESET");

    // Two minutes.
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::minutes(2);
    // The time limit of every operation started from now on (tests set a short one).
    static void setTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds timeLimit();

    // The current write generation, and the start of a new one (which outdates every write of the
    // generations before).
    static quint64 writeGeneration();
    static void startWriteGeneration();
    // Throws the PlatformException `resetCode` unless `generation` is current.
    static void requireWriteGeneration(quint64 generation);

    // The text stored under the key, or nothing when the key holds nothing.
    static QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the text under the key, replacing what was there.
    static QCoro::Task<> write(QString key, QString value);
    // The same as a write of the given generation (see above).
    static QCoro::Task<> write(QString key, QString value, quint64 generation);
    // The same for a secret: the text handed to the keyring module is overwritten afterwards.
    static QCoro::Task<> write(QString key, SecretBuffer value, quint64 generation);
    // Removes the key's entry; a key that holds nothing is not an error.
    static QCoro::Task<> remove(QString key);
    // Removes every entry of this application and nothing else of the user's keyring.
    static QCoro::Task<> removeAll();
};
