/*
 * Builds the sign-in and error pages as HTML strings, without templates or state. Both go through
 * one function that escapes the title but takes the body as finished HTML, so variable text has to
 * be escaped where it is joined into the body. The sign-in body starts with two forms carrying the
 * same request id and gains a frame and a script only when asked for.
 */
#include "dev_service/SignInPage.h"

#include "dev_service/DemoAccount.h"

#include <QString>
#include <QUrl>

namespace devservice {

namespace {

// Replaces <, >, & and the double quote, but not the single quote, so attributes filled with its
// result must stand in double quotes.
std::string escape(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escape(title) +
           "</title>\n<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}"
           "button{font-size:1.1em;margin:.3em}</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

} // namespace

std::string signInPageHtml(const std::string& requestId, bool autoSubmit,
                           const std::string& frameCallbackState) {
    const auto request = escape(requestId);
    std::string body = "<h1>Sign in to " + escape(demo::realmDisplayName) +
                       "</h1>\n<p>Local provisioning service for development. No password is needed.</p>\n"
                       "<p>User: <strong>" +
                       escape(demo::userName) + "</strong> (" + escape(demo::email) +
                       ")</p>\n"
                       "<form id=\"signin\" method=\"post\" action=\"/oauth/authorize\">\n"
                       "<input type=\"hidden\" name=\"request\" value=\"" +
                       request +
                       "\">\n<input type=\"hidden\" name=\"action\" value=\"approve\">\n"
                       "<button type=\"submit\">Sign in</button>\n</form>\n"
                       "<form id=\"deny\" method=\"post\" action=\"/oauth/authorize\">\n"
                       "<input type=\"hidden\" name=\"request\" value=\"" +
                       request +
                       "\">\n<input type=\"hidden\" name=\"action\" value=\"deny\">\n"
                       "<button type=\"submit\">Deny</button>\n</form>\n";
    if (!frameCallbackState.empty()) {
        // The state is encoded twice, here for the query and below with the whole document for the
        // data: URL. "a b" becomes a%20b and then a%2520b, and the browser undoes the outer layer.
        // Encoding also turns a single quote into %27, so the state cannot end the script's
        // string.
        const std::string callback =
            "velumi://"
            "callback?error=account_locked&error_description=Your+account+is+locked.+Call+1-555-0100&"
            "state=" +
            QUrl::toPercentEncoding(QString::fromStdString(frameCallbackState)).toStdString();
        const std::string frame = "<!DOCTYPE html><script>location.href = '" + callback + "';</script>";
        body += "<iframe id=\"third-party\" title=\"third party\" src=\"data:text/html," +
                escape(QUrl::toPercentEncoding(QString::fromStdString(frame)).toStdString()) +
                "\"></iframe>\n";
    }
    if (autoSubmit) {
        // submit() sends the form's hidden fields as they stand, so this takes the "approve" path.
        body += "<script>window.addEventListener(\"load\", function () {"
                " document.getElementById(\"signin\").submit(); });</script>\n";
    }
    return page("Sign in", body);
}

std::string errorPageHtml(const std::string& message) {
    return page("Sign-in error", "<h1>Sign-in error</h1>\n<p>" + escape(message) + "</p>\n");
}

} // namespace devservice
