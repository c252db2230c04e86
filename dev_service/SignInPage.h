#pragma once

// The HTML of the service's sign-in pages.

#include <string>

namespace devservice {

// The sign-in page of one pending sign-in: the demo user, a form "signin" that posts the fields
// "request" and "action"="approve" to "/oauth/authorize" (its "Sign in" button), and a form "deny"
// that posts "request" and "action"="deny". With `autoSubmit` a script submits "signin" once the page
// has loaded. With a `frameCallbackState`, the page also holds a frame of another origin (a data:
// document) that sends its own navigation to the callback with an error and that state, as a
// third-party frame on a real sign-in page could.
std::string signInPageHtml(const std::string& requestId, bool autoSubmit,
                           const std::string& frameCallbackState = {});
std::string errorPageHtml(const std::string& message);

} // namespace devservice
