#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The application's entries in the desktop keyring through the Secret Service (libsecret): the items,
// schema, labels and failures that SecretStore describes. Each operation is cancelled when its time
// limit passes and then fails with SecretStore::timeoutCode. Lives in the keyring module; the
// application reaches it through SecretStore.
class SecretServiceKeyring {
public:
    static QCoro::Task<std::optional<QString>> read(QString key, std::chrono::milliseconds timeLimit);
    static QCoro::Task<> write(QString key, QString value, std::chrono::milliseconds timeLimit);
    static QCoro::Task<> remove(QString key, std::chrono::milliseconds timeLimit);
    static QCoro::Task<> removeAll(std::chrono::milliseconds timeLimit);
};
