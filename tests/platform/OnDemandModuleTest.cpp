// Loading the application's modules, with this build's OpenSSL module as the real one: a module is
// loaded once and its code and exceptions work from the application's side; each way of failing to
// load names every place tried, and a later call tries again.

#include "platform/OnDemandModule.h"

#include "RunTask.h"
#include "platform/PlatformException.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/src/CryptoModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build passes in the path of the module it has just made, so these tests need that module to
// exist.
const QString realModule = QStringLiteral(VELUMI_TEST_CRYPTO_MODULE);
const QString failureCode = QStringLiteral("TEST_MODULE_MISSING");

// Turns the untyped pointer back into the entry point's real type, which is required before
// calling it. The result is the module's function table, passed on as an untyped pointer; null
// would mean that the module refuses to start.
const void* startCrypto(QFunctionPointer entry) {
    return reinterpret_cast<crypto_module::EntryPoint>(entry)();
}

// The paths are tried in the order given. The name and the code come back in the exception when
// loading fails.
OnDemandModule moduleAt(const QStringList& paths) {
    return OnDemandModule(QStringLiteral("The test module"), failureCode, paths);
}

TEST(OnDemandModuleTest, LoadsTheFirstUsableModuleOnceAndItsCodeRuns) {
    QTemporaryDir dir;
    // The first path lies in a new, empty folder, so the test passes only if a failed place leads
    // on to the next one.
    const OnDemandModule module(QStringLiteral("The test module"), failureCode,
                                {dir.filePath(QStringLiteral("missing.so")), realModule});
    int starts = 0;
    const auto start = [&](QFunctionPointer entry) {
        ++starts;
        return startCrypto(entry);
    };
    // The cast is right because startCrypto hands out this very type; functions() itself knows
    // nothing about the table.
    const auto* functions =
        static_cast<const crypto_module::Functions*>(module.functions(crypto_module::entryPointName, start));
    ASSERT_NE(functions, nullptr);
    // The second call must give the same pointer without running start again, which the counter
    // confirms.
    EXPECT_EQ(module.functions(crypto_module::entryPointName, start), functions);
    EXPECT_EQ(starts, 1);

    // The content is random, so only the length and the permitted characters can be checked.
    const QString text = functions->secureRandomString(32, QStringLiteral("ab"));
    EXPECT_EQ(text.size(), 32);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'a' || c == u'b'; }))
        << text.toStdString();
    // The module's exceptions are the application's own types.
    EXPECT_THROW(functions->readPkcs12(QByteArrayLiteral("not a bundle"), QString()), CryptoError);
}

TEST(OnDemandModuleTest, AFailureNamesEveryPlaceTried) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("velumi-missing.so"));
    const QString notALibrary = dir.filePath(QStringLiteral("velumi-text.so"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a shared library\n");
    // Closing writes out the buffered text, so that the loader finds a file with content that is
    // not a library.
    text.close();

    struct Case {
        const char* name;
        QStringList paths;
        const char* entryPoint;
        // Makes start return null, although the library was loaded and its entry point found.
        bool refuse;
        QString expected; // in the message, after the path
    };
    // Where the reason is worded by the system's loader, just the path and the colon are compared.
    // The last case fixes the form of the list: the places in the order tried, separated by "; ".
    const Case cases[] = {
        {"missing", {missing}, crypto_module::entryPointName, false, missing + QStringLiteral(": missing")},
        {"not a library",
         {notALibrary},
         crypto_module::entryPointName,
         false,
         notALibrary + QStringLiteral(": ")},
        {"no such entry point",
         {realModule},
         "velumi_no_such_entry_point",
         false,
         realModule + QStringLiteral(": ")},
        {"refuses to start",
         {realModule},
         crypto_module::entryPointName,
         true,
         realModule + QStringLiteral(": the module refused to start")},
        {"every place",
         {missing, notALibrary},
         crypto_module::entryPointName,
         false,
         missing + QStringLiteral(": missing; ") + notALibrary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OnDemandModule module = moduleAt(c.paths);
        try {
            module.functions(c.entryPoint, [&](QFunctionPointer entry) -> const void* {
                return c.refuse ? nullptr : startCrypto(entry);
            });
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const PlatformException& error) {
            EXPECT_EQ(error.code(), failureCode);
            // The message is made of a fixed start, the list of places in parentheses and a fixed
            // end with advice. The three parts are checked separately because the loader's wording
            // in the middle can vary.
            EXPECT_TRUE(
                error.message().startsWith(QStringLiteral("The test module of velumi cannot be loaded (")))
                << error.what();
            EXPECT_TRUE(error.message().contains(c.expected)) << error.what();
            EXPECT_TRUE(error.message().endsWith(QStringLiteral("); reinstall velumi-desktop")))
                << error.what();
        }
    }
}

TEST(OnDemandModuleTest, LoadingInTheBackgroundGivesTheSameFunctionsAndTheSameFailures) {
    const OnDemandModule module = moduleAt({realModule});
    const void* loaded = test::runTask(module.load(crypto_module::entryPointName, &startCrypto));
    ASSERT_NE(loaded, nullptr);
    // Loading in the background and asking directly share one state: after load() has finished,
    // functions() hands out the same table.
    EXPECT_EQ(module.functions(crypto_module::entryPointName, &startCrypto), loaded);

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("velumi-missing.so"));
    const OnDemandModule absent = moduleAt({missing});
    try {
        // The failure has to travel through the task and come out here as the same exception type
        // that a direct call throws.
        test::runTask(absent.load(crypto_module::entryPointName, &startCrypto));
        ADD_FAILURE() << "loaded";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), failureCode);
        EXPECT_TRUE(error.message().contains(missing + QStringLiteral(": missing"))) << error.what();
    }
}

TEST(OnDemandModuleTest, ALaterCallTriesAgain) {
    QTemporaryDir dir;
    const QString place = dir.filePath(QStringLiteral("velumi-crypto.so"));
    // One object serves both calls, so the test would fail if a failed attempt were remembered.
    const OnDemandModule module = moduleAt({place});
    EXPECT_THROW(module.functions(crypto_module::entryPointName, &startCrypto), PlatformException);
    // The module now appears at the very path that was missing a moment ago.
    ASSERT_TRUE(QFile::copy(realModule, place));
    EXPECT_NE(module.functions(crypto_module::entryPointName, &startCrypto), nullptr);
}

} // namespace
