/*
 * Finds, loads and caches the function table of one shared library. functions() walks the search
 * paths under a mutex, resolves the entry point and lets the given start function turn it into the
 * table, collecting a reason for each place that fails. load() first has the library mapped on a
 * pool thread, then leaves the rest to functions(), so both share one cached table and one form of
 * error.
 */
#include "platform/OnDemandModule.h"

#include "platform/PlatformException.h"
#include "platform/RunOnPool.h"

#include <QCoroFuture>
#include <QLibrary>
#include <filesystem>

namespace {

// Maps the first library of `paths` that loads, without running the module's entry point. One that
// does not load is left to functions(), which says why.
QFuture<void> mapInBackground(const QStringList& paths) {
    return runOnPool([paths] {
        for (const QString& path : paths) {
            if (QLibrary(path).load()) { // stays loaded: QLibrary's destructor does not unload
                break;
            }
        }
    });
}

} // namespace

OnDemandModule::OnDemandModule(QString description, QString failureCode, QStringList searchPaths)
    : m_description(std::move(description))
    , m_failureCode(std::move(failureCode))
    , m_searchPaths(std::move(searchPaths)) {}

const void* OnDemandModule::functions(const char* entryPointName,
                                      const std::function<const void*(QFunctionPointer)>& start) const {
    // Held during the whole search, so concurrent first callers wait and then get the same table.
    // The mutex is not recursive: start must not call functions() on this object.
    const std::lock_guard lock(m_mutex);
    if (m_functions) {
        return m_functions;
    }
    QStringList failures;
    for (const QString& path : m_searchPaths) {
        if (!std::filesystem::exists(path.toStdString())) {
            failures << QStringLiteral("%1: missing").arg(path);
            continue;
        }
        // Never unloaded (QLibrary's destructor leaves the library loaded).
        QLibrary library(path);
        // resolve() loads the library if that has not happened yet. Null therefore means either a
        // failed load or a missing symbol, and errorString() tells which.
        const QFunctionPointer entry = library.resolve(entryPointName);
        if (!entry) {
            failures << QStringLiteral("%1: %2").arg(path, library.errorString());
            continue;
        }
        if (const void* functions = start(entry)) {
            // Stored on success only, so a failed search leaves nothing behind that would stop a
            // later attempt.
            m_functions = functions;
            return functions;
        }
        failures << QStringLiteral("%1: the module refused to start").arg(path);
    }
    throw PlatformException(m_failureCode,
                            QStringLiteral("%1 of velumi cannot be loaded (%2); reinstall velumi-desktop")
                                .arg(m_description, failures.join(QStringLiteral("; "))));
}

QCoro::Task<const void*> OnDemandModule::load(const char* entryPointName,
                                              std::function<const void*(QFunctionPointer)> start) const {
    if (!m_mapping) {
        m_mapping = mapInBackground(m_searchPaths);
    }
    // Awaits a copy of the shared future, so several load() calls can wait for the same mapping;
    // once it has finished, later calls pass straight through.
    co_await QFuture<void>(*m_mapping);
    co_return functions(entryPointName, start);
}

QStringList OnDemandModule::searchPaths(const char* fromBindir, const char* inBuildTree) {
    QStringList paths;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // With the executable /usr/bin/app and "../lib/velumi-desktop/m.so" this gives
        // /usr/lib/velumi-desktop/m.so.
        paths << QString::fromStdString((executable.parent_path() / fromBindir).lexically_normal().string());
    }
    if (inBuildTree) {
        paths << QString::fromUtf8(inBuildTree);
    }
    return paths;
}
