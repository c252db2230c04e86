/*
 * Bridges a suspended coroutine and a later call from outside. authenticate() opens the URL, notes
 * the scheme and state it expects, raises the waiting flag and suspends on settled(), which
 * complete() or cancel() emits. The flag admits one sign-in at a time and decides whether an
 * incoming URL is examined at all.
 */
#include "platform/ExternalBrowserSignIn.h"

#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QUrlQuery>

namespace {

const QString stateParameter = QStringLiteral("state");

QString stateOf(const QUrl& url) {
    // Fully decoded, so that two URLs may encode the same state differently: "a%2Fb" and "a/b"
    // compare equal.
    return QUrlQuery(url).queryItemValue(stateParameter, QUrl::FullyDecoded);
}

} // namespace

bool ExternalBrowserSignIn::openInDefaultBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

ExternalBrowserSignIn::ExternalBrowserSignIn(Opener open, QObject* parent)
    : QObject(parent)
    , m_open(std::move(open)) {}

QCoro::Task<QUrl> ExternalBrowserSignIn::authenticate(QUrl url, QString callbackScheme) {
    // Checked before the browser is opened, so a second call neither opens another page nor
    // overwrites the scheme and state of the sign-in that waits.
    if (m_waiting) {
        throw PlatformException(QStringLiteral("BUSY"),
                                QStringLiteral("A sign-in already waits for the web browser"));
    }
    if (!m_open(url)) {
        throw StateError(QStringLiteral("The web browser could not be opened for the sign-in (is xdg-open of "
                                        "xdg-utils installed, and a default web browser set?)"));
    }
    // complete() lowers its side too, so the case in which the caller writes the scheme does not
    // matter.
    m_callbackScheme = callbackScheme.toLower();
    m_state = stateOf(url);
    // Awaited before it is needed: complete() may come at any time from now on.
    auto settledSignal = qCoro(this, &ExternalBrowserSignIn::settled);
    setWaiting(true);
    MyLogger::info(QStringLiteral("The sign-in continues in the web browser"));
    const auto callback = co_await std::move(settledSignal);
    // An empty URL is the mark that cancel() sends through the same signal; a callback arrives
    // here only after complete() has compared its scheme and state.
    if (callback.isEmpty()) {
        throw PlatformException(PlatformException::canceled,
                                QStringLiteral("The user canceled the sign-in in the web browser"));
    }
    co_return callback;
}

bool ExternalBrowserSignIn::complete(const QUrl& callback) {
    // Never logs the URL: it carries the authorization code.
    if (!m_waiting) {
        MyLogger::warning(QStringLiteral("A sign-in URL was handed over, but no sign-in waits for the web "
                                         "browser: ignored"));
        return false;
    }
    if (callback.scheme().toLower() != m_callbackScheme) {
        MyLogger::warning(QStringLiteral("A URL of another scheme than the sign-in's callback was handed "
                                         "over: ignored"));
        return false;
    }
    if (stateOf(callback) != m_state) {
        MyLogger::warning(QStringLiteral("A sign-in URL with another state than the waiting sign-in's was "
                                         "handed over: ignored"));
        return false;
    }
    // The flag falls before the signal goes out, so code that runs in answer to the signal sees no
    // sign-in waiting and can start the next one.
    setWaiting(false);
    emit settled(callback);
    return true;
}

void ExternalBrowserSignIn::cancel() {
    if (m_waiting) {
        setWaiting(false);
        emit settled(QUrl());
    }
}

void ExternalBrowserSignIn::setWaiting(bool waiting) {
    // Notifies on a real change only, since the waiting property is meant for bindings.
    if (m_waiting != waiting) {
        m_waiting = waiting;
        emit waitingChanged();
    }
}
