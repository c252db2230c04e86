#include "platform/SecretStore.h"

#include "platform/KeyringModule.h"
#include "platform/OnDemandModule.h"
#include "platform/PlatformException.h"

namespace {

std::chrono::milliseconds& configuredTimeLimit() {
    static std::chrono::milliseconds limit = SecretStore::defaultTimeLimit;
    return limit;
}

quint64& currentGeneration() {
    static quint64 generation = 0;
    return generation;
}

// The keyring module, loaded with the first operation: its library, with libsecret and GIO behind it,
// is mapped on a pool thread while the UI thread goes on.
QCoro::Task<const keyring_module::Functions*> keyring() {
    static const OnDemandModule module(
        QStringLiteral("The keyring module"), QStringLiteral("KEYRING_MODULE_MISSING"),
        OnDemandModule::searchPaths(VELUMI_KEYRING_MODULE_FROM_BINDIR, VELUMI_KEYRING_MODULE_IN_BUILD_TREE));
    // The function table travels through the loader as const void* and is cast back below, so both
    // places must agree on its type.
    auto loading = module.load(keyring_module::entryPointName, [](QFunctionPointer entry) -> const void* {
        return reinterpret_cast<keyring_module::EntryPoint>(entry)();
    });
    co_return static_cast<const keyring_module::Functions*>(co_await std::move(loading));
}

} // namespace

void SecretStore::setTimeLimit(std::chrono::milliseconds limit) {
    configuredTimeLimit() = limit;
}

std::chrono::milliseconds SecretStore::timeLimit() {
    return configuredTimeLimit();
}

quint64 SecretStore::writeGeneration() {
    return currentGeneration();
}

void SecretStore::startWriteGeneration() {
    ++currentGeneration();
}

void SecretStore::requireWriteGeneration(quint64 generation) {
    if (generation != currentGeneration()) {
        throw PlatformException(resetCode,
                                QStringLiteral("The session was reset; what it was storing is dropped"));
    }
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) {
    // Taken before the first suspension, so a setTimeLimit() call while the module loads does not
    // affect this operation.
    const auto limit = timeLimit();
    const auto* module = co_await keyring();
    co_return co_await module->read(std::move(key), limit);
}

QCoro::Task<> SecretStore::write(QString key, QString value) {
    const auto limit = timeLimit();
    const auto* module = co_await keyring();
    co_await module->write(std::move(key), std::move(value), limit);
}

QCoro::Task<> SecretStore::write(QString key, QString value, quint64 generation) {
    requireWriteGeneration(generation);
    // The key is copied, not moved, because the removal below may need it.
    co_await write(key, std::move(value));
    if (generation != currentGeneration()) {
        // Reset while the write was under way: it must not outlive the reset.
        co_await remove(key);
        // Throws here because the counter only grows: a write of generation 3 that lands in
        // generation 4 is removed, then fails with resetCode.
        requireWriteGeneration(generation);
    }
}

QCoro::Task<> SecretStore::write(QString key, SecretBuffer value, quint64 generation) {
    // The keyring module's copies share these characters; it encodes them to UTF-8 itself and
    // overwrites that copy.
    QString text = value.toText();
    const WipeOnExit wipe(text);
    co_await write(std::move(key), text, generation);
}

QCoro::Task<> SecretStore::remove(QString key) {
    const auto limit = timeLimit();
    const auto* module = co_await keyring();
    co_await module->remove(std::move(key), limit);
}

QCoro::Task<> SecretStore::removeAll() {
    const auto limit = timeLimit();
    const auto* module = co_await keyring();
    co_await module->removeAll(limit);
}
