#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <mutex>
#include <optional>

// One of the application's modules: a shared library installed in <libdir>/velumi-desktop/ that the
// executable loads the first time it needs it, so that a start that never needs it does not pay for
// the libraries it links. A module exports one C function, its entry point, that gives its table of
// functions; it stays loaded until the process ends (its coroutines and strings may be in use).
class OnDemandModule {
public:
    // `description` names the module in the failure ("The NetworkManager module"); `failureCode` is the
    // PlatformException code of a module that cannot be loaded. `searchPaths` in order of preference
    // (see searchPaths()).
    OnDemandModule(QString description, QString failureCode, QStringList searchPaths);

    // The module's table of functions. The first call loads the first module of the search paths
    // that exports `entryPointName` and whose `start`, given that function, gives something other than
    // null; later calls give the same table. Throws a PlatformException naming every place tried when
    // no module can be loaded; a later call tries again. Safe from any thread.
    const void* functions(const char* entryPointName,
                          const std::function<const void*(QFunctionPointer)>& start) const;
    // As functions(), but the first time the module's library (with the libraries behind it) is mapped
    // and linked on a pool thread, so that the calling thread does not wait for the dynamic linker; the
    // entry point then runs on the calling thread. For the UI thread's coroutines.
    QCoro::Task<const void*> load(const char* entryPointName,
                                  std::function<const void*(QFunctionPointer)> start) const;

    // The installed place, relative to the running executable's folder (<prefix>/bin ->
    // <prefix>/<libdir>/velumi-desktop/<file>), then, when not null, the module in the build tree
    // (development builds and so the tests).
    static QStringList searchPaths(const char* fromBindir, const char* inBuildTree);

private:
    QString m_description;
    QString m_failureCode;
    QStringList m_searchPaths;
    mutable std::mutex m_mutex;
    mutable const void* m_functions = nullptr;
    mutable std::optional<QFuture<void>> m_mapping; // load()'s, on the UI thread only
};
