/*
 * Plays the user's browser in a sign-in: authenticate notes the URL, then either fails as the
 * chosen behaviour demands or lets browse walk the pages. browse sends one request per step, takes
 * redirects itself, fills its single form submission from findForm and stops at the first URL of
 * the callback scheme. The HTML is read with regular expressions, which is enough for simple pages
 * with double-quoted attributes.
 */
#include "BrowserSignInWindow.h"

#include "BuildConfig.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>

namespace test {

namespace {

// The coroutine may resume from within the reply's own finished signal, where deleting the reply
// directly is not allowed. Deletion waits for the event loop instead.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The ampersand comes last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;", while
// replacing it first would end in "<".
QString unescapeHtml(QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The name goes into the pattern as it is, so it must hold no regex characters. A missing
// attribute gives a null string, which isEmpty does not tell from an empty one.
QString attribute(const QString& tag, const QString& name) {
    const QRegularExpression pattern(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(name));
    const auto match = pattern.match(tag);
    return match.hasMatch() ? unescapeHtml(match.captured(1)) : QString();
}

struct Form {
    QString action;
    QByteArray body; // form-encoded fields
};

// The form with the given id on the page, as a browser submits it.
Form findForm(const QString& html, const QString& id) {
    // The lazy match ends at the first closing tag, so two forms on a page stay separate, and the
    // dot option lets a form span lines. Group 1 holds the attributes, group 2 the content.
    const QRegularExpression forms(QStringLiteral("<form\\b([^>]*)>(.*?)</form>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression inputs(QStringLiteral("<input\\b[^>]*>"));
    for (auto it = forms.globalMatch(html); it.hasNext();) {
        const auto form = it.next();
        if (attribute(form.captured(1), QStringLiteral("id")) != id) {
            continue;
        }
        Form found{attribute(form.captured(1), QStringLiteral("action")), {}};
        for (auto input = inputs.globalMatch(form.captured(2)); input.hasNext();) {
            const QString tag = input.next().captured(0);
            const QString name = attribute(tag, QStringLiteral("name"));
            // As in a browser, an input without a name is not sent.
            if (name.isEmpty()) {
                continue;
            }
            if (!found.body.isEmpty()) {
                found.body += '&';
            }
            // Encoding both parts keeps separators in the data apart from those of the body: name
            // "a" with value "x&y" becomes "a=x%26y".
            found.body += QUrl::toPercentEncoding(name) + '=' +
                          QUrl::toPercentEncoding(attribute(tag, QStringLiteral("value")));
        }
        return found;
    }
    throw PlatformException(QStringLiteral("NO_FORM"),
                            QStringLiteral("The sign-in page has no form \"%1\"").arg(id));
}

} // namespace

QString BrowserSignInWindow::defaultCaFile() {
    return QString::fromUtf8(BuildConfig::extraCaFile);
}

BrowserSignInWindow::BrowserSignInWindow(const QString& caFile)
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_tls(QSslConfiguration::defaultConfiguration()) {
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Setting CA certificates replaces the whole list, so the system's are added back. An empty
    // path keeps the default configuration.
    if (!caFile.isEmpty()) {
        m_tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                QSslCertificate::fromPath(caFile));
    }
    // A browser on the test machine goes straight to 127.0.0.1.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

BrowserSignInWindow::~BrowserSignInWindow() = default;

// The URL is recorded before the behaviour is looked at, so failed sign-ins appear in openedUrls
// too. Exceptions reach the caller when it awaits the task.
QCoro::Task<QUrl> BrowserSignInWindow::authenticate(QUrl url, QString callbackScheme) {
    m_openedUrls.append(url);
    switch (m_behaviour) {
    case Behaviour::close:
        throw PlatformException(PlatformException::canceled,
                                QStringLiteral("The user closed the sign-in window"));
    case Behaviour::missingBrowser:
        throw StateError(QStringLiteral("The browser component of the sign-in window is not available"));
    case Behaviour::signIn:
    case Behaviour::deny:
        break;
    }
    const QString form = m_behaviour == Behaviour::deny ? QStringLiteral("deny") : QStringLiteral("signin");
    auto browsing = browse(url, callbackScheme, form);
    QUrl callback = co_await std::move(browsing);
    // Recorded before the rewriter runs, so tests can compare what the service sent with what the
    // caller got.
    m_callbacks.append(callback);
    if (m_rewrite) {
        callback = m_rewrite(callback);
    }
    co_return callback;
}

// url, method and body describe the next request and are updated by each step. A usual run is a
// GET that returns the form, then a POST whose redirect carries the callback. Redirects count
// towards the ten steps.
QCoro::Task<QUrl> BrowserSignInWindow::browse(QUrl url, QString callbackScheme, QString formId) {
    QByteArray method = "GET";
    QByteArray body;
    bool submitted = false;
    for (int step = 0; step < 10; ++step) {
        QNetworkRequest request(url);
        request.setSslConfiguration(m_tls);
        // Qt must not follow redirects by itself: the callback URL has to be caught here, not
        // requested.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
        }
        std::unique_ptr<QNetworkReply, DeleteLater> reply(method == "POST" ? m_network->post(request, body)
                                                                           : m_network->get(request));
        co_await reply.get();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status is missing only when no HTTP answer came, for example after a TLS failure.
        // Error statuses such as 500 are handled further down.
        if (!status.isValid()) {
            throw PlatformException(
                QStringLiteral("LOAD_FAILED"),
                QStringLiteral("The page %1 did not load: %2").arg(url.toString(), reply->errorString()));
        }
        const QByteArray location = reply->rawHeader("Location");
        if (status.toInt() >= 300 && status.toInt() < 400 && !location.isEmpty()) {
            const QUrl next = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
            // QUrl keeps schemes in lower case, so callbackScheme must be lower case to match.
            if (next.scheme() == callbackScheme) {
                co_return next;
            }
            url = next;
            method = "GET";
            body.clear();
            continue;
        }
        // After the submission only redirects may follow. Another page, even with status 200,
        // means the sign-in was not completed, and its text goes into the error.
        if (status.toInt() != 200 || submitted) {
            throw PlatformException(QStringLiteral("UNEXPECTED_PAGE"),
                                    QStringLiteral("The sign-in ended on a page with status %1: %2")
                                        .arg(status.toInt())
                                        .arg(QString::fromUtf8(reply->readAll())));
        }
        const Form form = findForm(QString::fromUtf8(reply->readAll()), formId);
        // The action may be relative, so it is resolved against the page's URL.
        url = url.resolved(QUrl(form.action));
        method = "POST";
        body = form.body;
        submitted = true;
    }
    throw PlatformException(QStringLiteral("TOO_MANY_REDIRECTS"), QStringLiteral("The sign-in did not end"));
}

} // namespace test
