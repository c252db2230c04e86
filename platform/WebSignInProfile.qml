import QtWebEngine

// The web session of the sign-in windows: cookies and storage in memory only, kept while this object
// lives (see WebSignInWindow::clearWebSession).
WebEngineProfile {
    offTheRecord: true
    httpCacheType: WebEngineProfile.MemoryHttpCache
    persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
}
