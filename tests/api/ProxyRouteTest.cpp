// The proxy rule seen from a real proxy: a CONNECT proxy on 127.0.0.1 records whether each request
// passed through it and with which Proxy-Authorization.

#include "ConnectProxy.h"
#include "OpenSslCli.h"
#include "RunTask.h"
#include "TestHttpsServer.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/HttpProxyRestore.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using test::ConnectProxy;
using test::runTask;
using test::TestHttpsServer;

namespace {

// Both spellings are listed because environment names are case-sensitive on Linux. SetUp and
// TearDown clear each of them, so neither a proxy set on the machine running the tests nor one
// left by an earlier test can decide a route here.
const char* const proxyVariables[] = {"http_proxy",  "https_proxy", "no_proxy",  "HTTP_PROXY",
                                      "HTTPS_PROXY", "NO_PROXY",    "all_proxy", "ALL_PROXY"};

// The key and certificates are made once for the suite, since no test changes them. Server and
// client are new for every test, so the counts of requests start at zero, and each test creates
// the proxies it needs itself.
class ProxyRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pki = new test::OpenSslCli();
        pki->makeCa(QStringLiteral("ca"));
        pki->makeServer(QStringLiteral("server"), QStringLiteral("ca"));
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        for (const char* name : proxyVariables) {
            qunsetenv(name);
        }
        // With no factory installed the client follows the environment, which is the starting
        // point the first test depends on.
        ProxiedHttpOverrides::resetForTesting();
        Api::resetForTesting();
        https = std::make_unique<TestHttpsServer>(pki->path("server.pem"), pki->path("server.key"));
        https->setAnswer("/", TestHttpsServer::answer(200, "text/plain", "hello"));
        // This client is given the test CA, so fetch() can finish the TLS handshake and see the
        // body, directly or through a tunnel.
        http = std::make_unique<HttpClient>(pki->path("ca.pem"));
    }
    void TearDown() override {
        for (const char* name : proxyVariables) {
            qunsetenv(name);
        }
        http.reset();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        // Setting a proxy on the Api also stores it in the secret store; left there, it could be
        // restored in a later test.
        runTask(SecretStore::removeAll());
    }

    // runTask waits for the request and lets its exception through, so a test can wrap this call
    // in EXPECT_THROW.
    QString fetch() { return runTask(http->send("GET", https->url("/"))).body; }

    // Called without a user and password it describes an anonymous proxy. The port goes in as text
    // because ProxyConfig holds it that way.
    static ProxyConfig configFor(const ConnectProxy& proxy, std::optional<QString> user = std::nullopt,
                                 std::optional<QString> password = std::nullopt) {
        return {QStringLiteral("127.0.0.1"), QString::number(proxy.port()), std::move(user),
                secretOf(password)};
    }

    // A request of the Api's own client. Its TLS trust is the build's, which does not know the test
    // CA, so only the route is observed here (the proxy records the CONNECT either way).
    static void sendWithApiClient(const QUrl& url) {
        // Just the transport error is dropped; an exception of another type still reaches the test
        // and fails it.
        try {
            runTask(Api::instance().httpClient().send("GET", url));
        } catch (const HttpTransportError&) {
        }
    }

    // Static because SetUpTestSuite runs without a fixture object, while gtest builds a new
    // fixture for each test.
    static inline test::OpenSslCli* pki = nullptr;
    std::unique_ptr<TestHttpsServer> https;
    std::unique_ptr<HttpClient> http;
};

TEST_F(ProxyRouteTest, BeforeAnyFactoryTheEnvironmentCounts) {
    const ConnectProxy proxy;
    qputenv("https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    // A body of "hello" alone would also come over a direct connection; the tunnel count below is
    // what proves the route.
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(proxy.tunnels(), 1);
}

TEST_F(ProxyRouteTest, AFactoryWithoutConfigurationIgnoresTheEnvironment) {
    const ConnectProxy proxy;
    // Each of these would lead to the proxy if the environment were still read.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy"}) {
        qputenv(name, QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    }
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    EXPECT_EQ(fetch(), "hello");
    // attempts() also holds a CONNECT that got no tunnel, so zero here rules out even a refused
    // try, which tunnels() would not show.
    EXPECT_EQ(proxy.attempts().size(), 0);
    EXPECT_EQ(https->requests().size(), 1);
}

TEST_F(ProxyRouteTest, ProxyWithoutUserNameGetsNoCredentials) {
    const ConnectProxy proxy;
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(configFor(proxy)));
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(fetch(), "hello");
    // The two fetches may share one tunnel or use one each, so only a lower bound is asked for.
    ASSERT_GE(proxy.tunnels(), 1);
    for (const auto& attempt : proxy.attempts()) {
        EXPECT_EQ(attempt.target, "127.0.0.1:" + QByteArray::number(https->port()));
        EXPECT_FALSE(attempt.proxyAuthorization.has_value());
    }
}

TEST_F(ProxyRouteTest, ProxyWithCredentials) {
    // The password contains a colon on purpose. Basic credentials split at the first colon, so
    // "joerg:pa55:word" still means user "joerg" and password "pa55:word".
    const QByteArray expected = "Basic " + QByteArray("joerg:pa55:word").toBase64();
    const ConnectProxy proxy(expected);
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(configFor(proxy, "joerg", "pa55:word")));
    EXPECT_EQ(fetch(), "hello");
    ASSERT_EQ(proxy.tunnels(), 1);
    for (const auto& attempt : proxy.attempts()) {
        // A client may first ask without credentials and send them after a 407, so only the
        // attempt that got the tunnel must carry the header.
        if (attempt.tunnelled) {
            EXPECT_EQ(attempt.proxyAuthorization, expected);
        }
    }
}

TEST_F(ProxyRouteTest, RefusedCredentialsAreATransportFailure) {
    const ConnectProxy proxy("Basic " + QByteArray("user:right").toBase64());
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(configFor(proxy, "user", "wrong")));
    EXPECT_THROW(fetch(), HttpTransportError);
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(configFor(proxy)));
    EXPECT_THROW(fetch(), HttpTransportError);
    // No tunnel and no request at the server together show that a refusal by the proxy does not
    // make the client fall back to a direct connection.
    EXPECT_EQ(proxy.tunnels(), 0);
    EXPECT_EQ(https->requests().size(), 0);
}

// A failure at the proxy says what the proxy did and which proxy it was; one at the server names none.
TEST_F(ProxyRouteTest, FailuresAtTheProxyAreNamedAsSuch) {
    const ConnectProxy guarded("Basic " + QByteArray("user:right").toBase64());
    ConnectProxy closing;
    closing.setClosesTunnels(true);
    quint16 refusingPort = 0;
    {
        QTcpServer vanished; // a port that was free a moment ago refuses connections
        // Port 0 lets the system pick a free port. The listener closes at the end of this block,
        // and only its number is kept.
        ASSERT_TRUE(vanished.listen(QHostAddress::LocalHost, 0));
        refusingPort = vanished.serverPort();
    }
    const auto named = [](quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
    struct Case {
        const char* what;
        ProxyConfig config;
        // Optional like the result of proxyFault(), so an error that names no proxy fails the
        // comparison instead of being dereferenced.
        std::optional<ProxyFault> fault;
    };
    const std::vector<Case> cases{
        {"refusing",
         {QStringLiteral("127.0.0.1"), QString::number(refusingPort), {}, {}},
         ProxyFault{ProxyFault::Kind::unreachable, named(refusingPort)}},
        {"407 without credentials", configFor(guarded),
         ProxyFault{ProxyFault::Kind::authenticationRequired, named(guarded.port())}},
        {"407 for wrong credentials", configFor(guarded, "user", "wrong"),
         ProxyFault{ProxyFault::Kind::authenticationRequired, named(guarded.port())}},
        {"closing the tunnel", configFor(closing),
         ProxyFault{ProxyFault::Kind::tunnelClosed, named(closing.port())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProxiedHttpOverrides::install(ProxiedHttpOverrides(c.config));
        std::optional<HttpTransportError> failure;
        try {
            fetch();
        } catch (const HttpTransportError& error) {
            failure = error;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->proxyFault(), c.fault) << failure->message().toStdString();
        EXPECT_FALSE(failure->message().isEmpty()) << "the technical cause stays with the error";
    }
    EXPECT_EQ(https->requests().size(), 0);

    // The server itself gone, reached directly: no proxy to name.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    https.reset();
    std::optional<HttpTransportError> direct;
    try {
        // Nothing listens on refusingPort. In the first case above this same port was the proxy;
        // here it is the target itself, so the refused connection must carry no proxy fault.
        runTask(http->send("GET", QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(refusingPort))));
    } catch (const HttpTransportError& error) {
        direct = error;
    }
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(direct->proxyFault(), std::nullopt);
}

TEST_F(ProxyRouteTest, TheLongLivedClientFollowsTheFactoryInstalledLast) {
    const ConnectProxy proxy;
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(proxy.tunnels(), 0);

    ProxiedHttpOverrides::install(ProxiedHttpOverrides(configFor(proxy)));
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(proxy.tunnels(), 1);

    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(fetch(), "hello");
    EXPECT_EQ(proxy.tunnels(), 1);
    // One direct fetch, one through the proxy and two direct again make four; only the second
    // opened a tunnel. The same HttpClient serves them all, so it can't have fixed its route when
    // it was built.
    EXPECT_EQ(https->requests().size(), 4);
}

TEST_F(ProxyRouteTest, ApiClientFollowsSavedAndSwitchedProxies) {
    const ConnectProxy proxy;
    const QUrl url = https->url("/");
    Preferences preferences;
    preferences.setBool(Preferences::useProxy, false);

    // Created before any proxy is saved: direct.
    sendWithApiClient(url);
    EXPECT_EQ(proxy.attempts().size(), 0);

    // The user saves a proxy: from now on every request of the same client goes through it.
    Api::instance().setHttpProxyOverride(configFor(proxy));
    sendWithApiClient(url);
    // The TLS handshake fails behind the tunnel, so no connection is left for reuse and each
    // proxied send adds one attempt.
    EXPECT_EQ(proxy.attempts().size(), 1);

    // The proxy switch is off when init runs: direct, and the saved proxy stays stored.
    ASSERT_TRUE(
        test::waitUntil([] { return runTask(SecretStore::read(SecretStoreKeys::proxyConfig)).has_value(); }));
    runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit));
    sendWithApiClient(url);
    EXPECT_EQ(proxy.attempts().size(), 1);

    // Switched on again.
    preferences.setBool(Preferences::useProxy, true);
    // No configuration is passed in again, so a second attempt at the proxy shows that the stored
    // one was brought back.
    runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit));
    sendWithApiClient(url);
    EXPECT_EQ(proxy.attempts().size(), 2);

    // The proxy removed: direct again.
    Api::instance().setHttpProxyOverride(std::nullopt);
    sendWithApiClient(url);
    EXPECT_EQ(proxy.attempts().size(), 2);
}

} // namespace
