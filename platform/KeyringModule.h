#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The interface between the application and its keyring module (velumi-keyring.so): the entries of the
// application in the desktop keyring through the Secret Service, with libsecret and GIO
// (SecretServiceKeyring). SecretStore loads the module with its first operation, which comes after the
// window's first frame, so that starting the program does not link those libraries.
//
// Both sides are built from this tree with the same compiler, so C++ types, coroutines and exceptions
// (PlatformException) cross the boundary. The operations run on the calling (UI) thread, whose event
// loop runs GLib's main context. The module has no state of the application's.
namespace keyring_module {

struct Functions {
    // See SecretStore: each operation ends within `timeLimit`.
    QCoro::Task<std::optional<QString>> (*read)(QString key, std::chrono::milliseconds timeLimit);
    QCoro::Task<> (*write)(QString key, QString value, std::chrono::milliseconds timeLimit);
    QCoro::Task<> (*remove)(QString key, std::chrono::milliseconds timeLimit);
    QCoro::Task<> (*removeAll)(std::chrono::milliseconds timeLimit);
};

// The module's one exported function, by this name: gives the module's functions.
using EntryPoint = const Functions* (*)();
inline constexpr const char* entryPointName = "velumi_keyring_module_functions";

} // namespace keyring_module
