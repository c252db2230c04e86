#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

// The window in which the user signs in to the provisioning service.
//
// authenticate() shows the given URL in an embedded web view and completes with the complete URL of
// the first navigation to a URL of the given scheme (which is never loaded). It fails with a
// PlatformException whose code is PlatformException::canceled when the user closes the window, and
// with a StateError when the browser component is not available.
class SignInWindow {
public:
    virtual ~SignInWindow() = default;
    virtual QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) = 0;
};
