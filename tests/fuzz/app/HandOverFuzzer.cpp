// The hand-over of a later start, fed arbitrary URI lists (the input split at NUL bytes): what Open
// takes of them (the first URI, at most 8 KiB), and whether the waiting sign-in in the web browser
// takes it. Only a callback URL with the waiting sign-in's state completes the sign-in, and only once.
//
//   build-fuzz/tests/fuzz/app/fuzz_hand_over -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "platform/ExternalBrowserSignIn.h"
#include "velumi_connect_desktop/HandOverUrl.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

const QString waitingState = QStringLiteral("st4te12chars");

struct BrowserSignIn {
    ExternalBrowserSignIn signIn{[](const QUrl&, const ExternalBrowserSignIn::FailureReport&) {}};
    std::optional<QCoro::Task<QUrl>> waiting;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The refusals are logged (once a minute): into a folder of the run's own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BrowserSignIn browser;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList uris;
    for (const QByteArray& part : input.split('\0')) {
        uris << QString::fromUtf8(part);
    }
    const std::optional<QUrl> url = handedOverUrl(uris);
    const bool withinLimit = uris.first().toUtf8().size() <= maxHandOverUrlBytes;
    fuzzcheck::check(url.has_value() == withinLimit);
    if (!url) {
        return 0;
    }
    fuzzcheck::check(*url == QUrl(uris.first()));

    if (!browser.signIn.isWaiting()) {
        QUrl authorize(QStringLiteral("https://auth.example/oauth/authorize"));
        authorize.setQuery(QStringLiteral("state=") + waitingState);
        browser.waiting.emplace(browser.signIn.authenticate(authorize, QStringLiteral("velumi")));
    }
    fuzzcheck::check(browser.signIn.isWaiting());
    const bool expected =
        url->scheme().compare(QLatin1String("velumi"), Qt::CaseInsensitive) == 0 &&
        QUrlQuery(*url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == waitingState;
    const bool accepted = browser.signIn.complete(*url);
    fuzzcheck::check(accepted == expected);
    fuzzcheck::check(browser.signIn.isWaiting() == !accepted);
    // Once taken, the same URL again is refused: no sign-in waits any more.
    if (accepted) {
        fuzzcheck::check(!browser.signIn.complete(*url));
        QCoreApplication::processEvents();
    }
    return 0;
}
