import QtQuick
import QtWebEngine

// The web view of the sign-in window (WebSignInWindow.qml), made once the window shows and put into its
// pageArea: it shows the sign-in page and tells the window the page's address, whether it loads, whether
// it came over https, a refused plain http page and the callback (signInWindow.complete).
WebEngineView {
    id: view
    objectName: "signInWebView"

    required property Window signInWindow
    anchors.fill: parent
    url: view.signInWindow.firstPageUrl
    Accessible.name: qsTr("Sign-in page")

    // Without this the redirect to the callback scheme would be dropped before it is reported.
    settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

    onUrlChanged: view.signInWindow.pageUrl = view.url

    onNavigationRequested: function(request) {
        const root = view.signInWindow
        const scheme = root.schemeOf(request.url)
        if (root.refusesPlainHttp(request.url)) {
            request.reject()
            root.refusedHost = root.hostOf(request.url)
        } else if (scheme === root.callbackScheme.toLowerCase()) {
            request.reject()
            // Only the page's own navigation ends the sign-in: a frame in it (of another site,
            // say) cannot.
            if (request.isMainFrame) {
                root.complete(request.url)
            }
        } else if (!root.pageSchemes.includes(scheme)) {
            request.reject()
        }
    }
    onCertificateError: function(error) {
        error.rejectCertificate()
    }
    onLoadingChanged: function(loading) {
        const root = view.signInWindow
        root.pageLoading = view.loading
        if (loading.status === WebEngineView.LoadStartedStatus) {
            root.secure = false
        } else if (loading.status === WebEngineView.LoadSucceededStatus) {
            root.secure = root.schemeOf(view.url) === "https"
            // A page of the web replaces the refusal's message (about:blank does not).
            if (["https", "http"].includes(root.schemeOf(view.url))) {
                root.refusedHost = ""
            }
        } else if (loading.status === WebEngineView.LoadFailedStatus) {
            root.secure = false
        }
    }
}
