// The sign-in window with the real Qt WebEngine against the local provisioning service: the callback,
// closing the window, a page whose certificate is not trusted, the web session and its clearing, the
// caption's address and lock and the refusal of plain http pages; and the login screen signing in
// through it.
// (A missing QtWebEngine QML module is tested where Qt WebEngine is never loaded: test_app_shell.)

#include "AppTestSupport.h"
#include "RunTask.h"
#include "dev_service/DevService.h"
#include "platform/PlatformException.h"
#include "platform/SecretStore.h"
#include "platform/WebSignInProcess.h"
#include "platform/WebSignInWindow.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"

#include <QAccessible>
#include <QDir>
#include <QJSEngine>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using test::runTask;
using test::waitUntil;

namespace {

// Qt WebEngine shares OpenGL contexts with Qt Quick; this has to be set before the application object.
const bool shareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Upper bound for steps that load a page in the real browser engine.
constexpr auto signInTimeout = std::chrono::seconds(90);

// Makes the web view trust a CA: the user's NSS database under the test's own HOME.
void trustInNss(const std::filesystem::path& caFile) {
    // QDir::home() follows HOME, so the database is the one of whichever home directory the test
    // process was given.
    const auto database = QDir::home().filePath(QStringLiteral(".pki/nssdb"));
    QDir().mkpath(database);
    const auto run = [](const QStringList& arguments) {
        QProcess certutil;
        certutil.start(QStringLiteral("certutil"), arguments);
        // waitForFinished() also returns false when certutil could not be started, so a machine
        // without the tool fails here and not at the exit code.
        ASSERT_TRUE(certutil.waitForFinished(30000));
        ASSERT_EQ(certutil.exitCode(), 0) << certutil.readAllStandardError().toStdString();
    };
    // cert9.db is the file of an NSS database in the sql format. Where it exists the creation is
    // skipped, which matters because this function runs once for each test suite that uses the
    // fixture. The empty password keeps certutil from prompting.
    if (!QFile::exists(database + QStringLiteral("/cert9.db"))) {
        run({QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("sql:") + database,
             QStringLiteral("--empty-password")});
    }
    // The trust string has three fields: TLS, e-mail and object signing. "C,," therefore accepts
    // the CA as an issuer of server certificates and gives it no trust for the other two uses.
    run({QStringLiteral("-A"), QStringLiteral("-d"), QStringLiteral("sql:") + database, QStringLiteral("-n"),
         QStringLiteral("velumi-dev-ca"), QStringLiteral("-t"), QStringLiteral("C,,"), QStringLiteral("-i"),
         QString::fromStdString(caFile.string())});
}

// The state is a fixed text so that a test can look for the same text in the callback.
QUrl authorizeUrl(const std::string& authUri) {
    QUrl url(QString::fromStdString(authUri) + QStringLiteral("/oauth/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), QStringLiteral("264187013378512384.velumi.auth"));
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), QStringLiteral("velumi://callback"));
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("state12chars"));
    query.addQueryItem(QStringLiteral("nonce"), QStringLiteral("nonce12chars"));
    query.addQueryItem(QStringLiteral("reponse_mode"), QStringLiteral("query"));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // An S256 challenge is a SHA-256 hash in unpadded base64url: 32 bytes are 256 bits, and at 6
    // bits a character that makes 43 characters. The tests using this address stop at the
    // callback, so no verifier has to match it.
    query.addQueryItem(QStringLiteral("code_challenge"), QString(43, QLatin1Char('A')));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid offline_access profile.read"));
    url.setQuery(query);
    return url;
}

// Depth-first search that starts with the item itself and returns the first match, or null. Hidden
// items are found too, so a hit says nothing about visibility; itemVisible() checks that
// separately. The starting item must not be null.
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
    if (item->objectName() == objectName) {
        return item;
    }
    for (auto* child : item->childItems()) {
        if (auto* found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// Outcome of an authenticate() run in the background.
struct SignInRun {
    // Once done is set, either this or the error is filled: a run ends with a callback address or
    // with an exception.
    std::optional<QUrl> callback;
    std::exception_ptr error;
    // Set after the other two, so whoever waits for it can read the outcome at once.
    bool done = false;
};

// The callers drop the returned task and go on while the coroutine is suspended. The address and
// the run are therefore taken by value, which keeps them alive in the coroutine; the window is
// only referenced and has to outlive the run.
QCoro::Task<> runSignIn(WebSignInWindow& window, QUrl url, std::shared_ptr<SignInRun> run) {
    try {
        auto signIn = window.authenticate(std::move(url), QStringLiteral("velumi"));
        run->callback = co_await std::move(signIn);
    } catch (...) {
        // An exception would be lost with the dropped task, so it is kept for the test to examine.
        run->error = std::current_exception();
    }
    run->done = true;
}

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must hold an
// exception, so call this for a run that ended with an error.
QString platformCode(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformException& exception) {
        return exception.code();
    } catch (...) {
        // A text that equals no real code makes the caller's comparison fail with a readable
        // message, where a second throw would break off the test.
        return QStringLiteral("<not a PlatformException>");
    }
}

class SignInWindowTest : public ::testing::Test {
protected:
    // Runs once per suite, and LoginScreenTest inherits it, so engine and state directory are made
    // anew for that suite. The CA is entered into the database here, before a test loads its first
    // page.
    static void SetUpTestSuite() {
        s_engine = std::make_unique<QQmlEngine>();
        s_stateDir = std::make_unique<QTemporaryDir>();
        const auto caDir = devservice::DevService::buildCaDir();
        ASSERT_FALSE(caDir.empty()) << "a development build trusts the local service's CA";
        trustInNss(devservice::DevService::initCa(caDir));
    }
    static void TearDownTestSuite() {
        // Released here and not left to the destruction of static objects after main().
        s_engine.reset();
        s_stateDir.reset();
    }

    // The test body's local windows are already destroyed when this runs. The condition is never
    // true, so the wait spends its full 300 ms handling events.
    void TearDown() override {
        // Qt WebEngine finishes deleting pages and profiles from the event loop.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    void startService(bool autoSubmit, std::filesystem::path caDir = devservice::DevService::buildCaDir()) {
        devservice::DevServiceOptions options;
        options.stateDir = s_stateDir->path().toStdString();
        options.caDir = std::move(caDir);
        options.controlListener = false;
        options.scenario.autoSubmitSignIn = autoSubmit;
        options.scenario.signInFrame = withSignInFrame;
        service = std::make_unique<devservice::DevService>(options);
    }

    // Starts a sign-in and waits until the sign-in page has loaded in the window (whose web view comes
    // once the window shows).
    std::shared_ptr<SignInRun> openPage(WebSignInWindow& window) {
        auto run = std::make_shared<SignInRun>();
        runSignIn(window, authorizeUrl(service->authUri()), run);
        EXPECT_TRUE(waitUntil([&] { return webView(window) != nullptr; }, signInTimeout));
        if (auto* view = webView(window)) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    return !view->property("loading").toBool() &&
                           view->property("loadProgress").toInt() == 100;
                },
                signInTimeout));
        }
        return run;
    }

    // Null while no window is open, which callers have to check.
    static QQuickItem* webView(WebSignInWindow& window) {
        return window.window() ? findItem(window.window()->contentItem(), QStringLiteral("signInWebView"))
                               : nullptr;
    }

    // Runs a script in the page and gives its result as text. Each call has its own result array: a caller
    // that polls with waitUntil() may call again from within this wait (its timer fires in the nested event
    // loop), and a shared array would be replaced under the outer call, which then never sees its result.
    QString runJavaScript(WebSignInWindow& window, const QString& script) {
        auto results = engine.newArray();
        // The outer function binds this call's array into the callback, so nothing is stored in
        // the shared engine's global object. String() turns each result into text, which is why
        // callers compare with "true" and not with a boolean.
        const auto callback =
            engine
                .evaluate(QStringLiteral(
                    "(function(results) { return function(result) { results.push(String(result)) } })"))
                .call({results});
        auto* view = webView(window);
        if (!view) {
            return QStringLiteral("<no web view>");
        }
        // The view is known here only as a QQuickItem, so its method is called by name. The result
        // arrives later through the event loop, hence the wait that follows.
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
        waitUntil([&] { return results.property(QStringLiteral("length")).toInt() > 0; },
                  std::chrono::seconds(20));
        // If no result came within the time limit the array is still empty, element 0 is undefined
        // and the text returned is "undefined".
        return results.property(0).toString();
    }

    void closeWithCaptionButton(WebSignInWindow& window, const std::shared_ptr<SignInRun>& run) {
        auto* button = findItem(window.window()->contentItem(), QStringLiteral("signInCloseButton"));
        ASSERT_NE(button, nullptr);
        // The click goes to window coordinates: the button's centre, for a 40 by 30 button its own
        // point (20, 15), is mapped to the scene first.
        QTest::mouseClick(window.window(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return run->done; }));
        // Read only after done is set, because the error is empty until then.
        EXPECT_EQ(platformCode(run->error), PlatformException::canceled);
    }

    static inline std::unique_ptr<QTemporaryDir> s_stateDir;
    // One engine for all, as in the program, where it lives as long as the process.
    static inline std::unique_ptr<QQmlEngine> s_engine;
    QQmlEngine& engine = *s_engine;
    std::unique_ptr<devservice::DevService> service;
    bool withSignInFrame = false; // the service's sign-in page holds a frame that goes to the callback
};

} // namespace

TEST_F(SignInWindowTest, CompletesWithTheFirstNavigationToTheCallbackScheme) {
    startService(true);
    WebSignInWindow window(engine);
    const auto callback = runTask(
        window.authenticate(authorizeUrl(service->authUri()), QStringLiteral("velumi")), signInTimeout);
    EXPECT_EQ(callback.scheme(), QStringLiteral("velumi"));
    EXPECT_EQ(callback.host(), QStringLiteral("callback"));
    const QUrlQuery query(callback);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), QStringLiteral("state12chars"));
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("code")).isEmpty());
    // The task may finish before the window has gone, so its disappearance is waited for.
    EXPECT_TRUE(waitUntil([&] { return window.window() == nullptr; })) << "the window goes";
}

// A frame of another origin on the sign-in page sends its own navigation to the callback, with an
// error and even the right state: the window stops it and goes on until the page itself gets there.
// (The window used to close on the frame's callback, and the app showed the frame's text.)
TEST_F(SignInWindowTest, AFrameOnTheSignInPageCannotFinishTheSignIn) {
    withSignInFrame = true;
    startService(true);
    WebSignInWindow window(engine);
    const auto callback = runTask(
        window.authenticate(authorizeUrl(service->authUri()), QStringLiteral("velumi")), signInTimeout);
    const QUrlQuery query(callback);
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("error"))) << callback.toString().toStdString();
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("code")).isEmpty()) << callback.toString().toStdString();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), QStringLiteral("state12chars"));
}

TEST_F(SignInWindowTest, ClosingTheWindowCancels) {
    startService(false);
    WebSignInWindow window(engine);
    const auto run = openPage(window);
    ASSERT_NE(window.window(), nullptr);
    EXPECT_TRUE(window.window()->flags().testFlag(Qt::FramelessWindowHint))
        << "the window draws its own caption";
    // The form named "signin" marks the service's own page. An error page has none, and the script
    // would then give "false".
    EXPECT_TRUE(runJavaScript(window, QStringLiteral("document.forms.signin !== undefined")) == "true")
        << "the service's sign-in page is shown";
    closeWithCaptionButton(window, run);
    EXPECT_FALSE(run->callback);

    // The desktop's close command cancels too.
    const auto second = openPage(window);
    window.window()->close();
    ASSERT_TRUE(waitUntil([&] { return second->done; }));
    EXPECT_EQ(platformCode(second->error), PlatformException::canceled);
}

TEST_F(SignInWindowTest, PageWithAnUntrustedCertificateIsNeverShown) {
    // A service whose TLS certificate comes from a CA that nobody trusts; its page would submit itself.
    QTemporaryDir untrustedCa;
    startService(true, untrustedCa.path().toStdString());
    WebSignInWindow window(engine);
    auto run = std::make_shared<SignInRun>();
    // openPage() does not fit here, because it expects the page to load completely.
    runSignIn(window, authorizeUrl(service->authUri()), run);
    ASSERT_TRUE(waitUntil([&] { return window.window() != nullptr; }));
    // The page submits itself as soon as it runs, so a sign-in still open after five seconds shows
    // that it did not run. The check has to use up the whole time, as it waits for something that
    // must not happen.
    EXPECT_FALSE(waitUntil([&] { return run->done; }, std::chrono::seconds(5))) << "no callback ever comes";
    EXPECT_NE(runJavaScript(window, QStringLiteral("document.forms.signin !== undefined")), "true");
    closeWithCaptionButton(window, run);
}

TEST_F(SignInWindowTest, WebSessionLastsUntilCleared) {
    startService(false);
    WebSignInWindow window(engine);
    auto run = openPage(window);
    // max-age gives the cookie a lifetime of an hour, and path=/ makes it visible to every page of
    // the host, whichever path the next sign-in ends on.
    runJavaScript(window, QStringLiteral("document.cookie = 'velumi_session=1; path=/; max-age=3600'"));
    closeWithCaptionButton(window, run);

    run = openPage(window);
    EXPECT_TRUE(runJavaScript(window, QStringLiteral("document.cookie")).contains("velumi_session=1"))
        << "the session survives the window";
    closeWithCaptionButton(window, run);

    // No window is open at this point; the case with an open one comes at the end of the test.
    window.clearWebSession();
    run = openPage(window);
    EXPECT_FALSE(runJavaScript(window, QStringLiteral("document.cookie")).contains("velumi_session"))
        << "no session after clearing it";

    // Clearing while a window is open closes it as canceled.
    window.clearWebSession();
    ASSERT_TRUE(waitUntil([&] { return run->done; }));
    EXPECT_EQ(platformCode(run->error), PlatformException::canceled);
}

// --- The login screen through the real window ----------------------------------------------------

class LoginScreenTest : public SignInWindowTest {
protected:
    // The secret store outlives a single test. Tokens left by an earlier sign-in are removed so
    // that the app starts signed out and a later check for tokens proves that this login wrote
    // them.
    void SetUp() override {
        Api::resetForTesting();
        runTask(SecretStore::removeAll());
    }

    void TearDown() override {
        // The app goes first, while the Api it worked with still stands. The base class's wait
        // comes last, so that it also covers the pages and profiles of the app's own sign-in
        // window.
        app.app.reset();
        Api::resetForTesting();
        SignInWindowTest::TearDown();
    }

    LandingPage* startApp() {
        App::Options options;
        options.actions = test::programActions();
        options.storedLanguage = QStringLiteral("en");
        options.authUri = QUrl(QString::fromStdString(service->authUri()));
        options.apiUri = QUrl(QString::fromStdString(service->apiUri()));
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        app.app = std::make_unique<App>(std::move(options));
        app->start();
        auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
        EXPECT_TRUE(waitUntil([&] { return !landing->isRedirecting(); }, std::chrono::seconds(20)));
        return landing;
    }

    test::AppUnderTest app;
    // Made with the fixture, so it also covers what SetUp() and the app's start write to the log.
    test::LogWatch logs;
};

TEST_F(LoginScreenTest, LoginSignsInOnTheServicePageAndOpensTheMainWindow) {
    startService(true);
    auto* landing = startApp();
    landing->login();
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, signInTimeout));
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value());
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::refreshToken)).has_value());
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_FALSE(app->signInWindow().isOpen()) << "the sign-in window has closed";
    EXPECT_EQ(app->signInWindow().processId(), 0) << "no sign-in window's program runs";
}

namespace {

// The processes below `pid`, from /proc.
std::set<int> descendantsOf(int pid) {
    std::multimap<int, int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto end = line.rfind(')');
        if (end == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(end + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        children.emplace(parent, std::stoi(name));
    }
    std::set<int> found;
    std::vector<int> todo{pid};
    while (!todo.empty()) {
        const int current = todo.back();
        todo.pop_back();
        for (auto [it, end] = children.equal_range(current); it != end; ++it) {
            found.insert(it->second);
            todo.push_back(it->second);
        }
    }
    return found;
}

bool anyRuns(const std::set<int>& processes) {
    return std::any_of(processes.begin(), processes.end(),
                       [](int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); });
}

} // namespace

// Closing the window and a killed program both end the sign-in as canceled, which is only logged; the
// window's program takes Chromium's processes with it.
TEST_F(LoginScreenTest, ClosingTheWindowOrKillingItsProgramIsOnlyLoggedAndASecondWindowIsRefused) {
    startService(false);
    auto* landing = startApp();
    auto& window = app->signInWindow();
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "the program killed" : "the window closed");
        const test::LogWatch attempt;
        landing->login();
        ASSERT_TRUE(waitUntil([&] { return window.isOpen(); }, signInTimeout));
        const auto program = static_cast<int>(window.processId());
        ASSERT_NE(program, 0);
        // The window shows first; the web engine starts below the program once it has.
        std::set<int> chromium;
        EXPECT_TRUE(waitUntil([&] { return !(chromium = descendantsOf(program)).empty(); }, signInTimeout))
            << "the web engine's processes run below the window's program";

        // Login again while the window is open: the window refuses, which is logged and not shown.
        landing->login();
        EXPECT_EQ(attempt.records(QStringLiteral("PlatformException during login"), LogLevel::ERROR).size(),
                  1u);

        if (kill) {
            ::kill(program, SIGKILL);
        } else {
            window.clearWebSession(); // the window's own close, as its close button does
        }
        EXPECT_TRUE(waitUntil([&] {
            return attempt.records(QStringLiteral("User canceled the login process"), LogLevel::INFO)
                       .size() == 1u;
        }));
        EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(program)); }))
            << "the window's program ends";
        EXPECT_TRUE(waitUntil([&] { return !anyRuns(chromium); }, std::chrono::seconds(20)))
            << "Chromium's processes end with it";
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
        EXPECT_EQ(app->currentRoute(), App::Route::Login);
        EXPECT_EQ(attempt.atLeast(LogLevel::WARNING).size(), 1u) << "only the refused second window";
    }
}

// --- The caption's address and the refusal of plain http ------------------------------------------

namespace {

// A plain http server on 127.0.0.1 with one page; it counts the requests that reach it.
class PlainHttpPage {
public:
    PlainHttpPage() {
        // Without a port argument the system picks a free one, which url() reads back, so parallel
        // runs do not collide.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (auto* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the request's headers. A connection that is opened
                    // without sending a request is therefore not counted.
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    // Counted before the answer is written, so the count can reach 1 while the
                    // page is not there yet.
                    ++m_requests;
                    const QByteArray body =
                        "<!DOCTYPE html><html><body><form id=\"plain\"></form></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: "
                                  "close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only after the pending bytes have been written, in keeping with
                    // "Connection: close".
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/signin").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    int m_requests = 0;
};

// A missing item gives its own name in the text, so a failed comparison tells which one was not
// found.
QString itemText(QQuickWindow& window, const QString& objectName) {
    auto* item = findItem(window.contentItem(), objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

bool itemVisible(QQuickWindow& window, const QString& objectName) {
    auto* item = findItem(window.contentItem(), objectName);
    // isVisible() takes the parents into account, so an item in a hidden group counts as hidden. A
    // missing item gives false too.
    return item && item->isVisible();
}

} // namespace

TEST_F(SignInWindowTest, CaptionShowsTheHostAndALockForTheServicesHttpsPage) {
    startService(false);
    WebSignInWindow window(engine);
    const auto run = openPage(window);
    ASSERT_NE(window.window(), nullptr);
    auto& shown = *window.window();
    EXPECT_EQ(itemText(shown, QStringLiteral("signInHost")), QStringLiteral("localhost"));
    // Once the lock is there the caption has settled, and the two checks for absent items below
    // mean something.
    EXPECT_TRUE(waitUntil([&] { return itemVisible(shown, QStringLiteral("signInLock")); }))
        << "the lock shows";
    EXPECT_FALSE(itemVisible(shown, QStringLiteral("signInNotSecure")));
    EXPECT_FALSE(itemVisible(shown, QStringLiteral("signInRefused")));
    auto* address = findItem(shown.contentItem(), QStringLiteral("signInAddress"));
    ASSERT_NE(address, nullptr);
    auto* accessible = QAccessible::queryAccessibleInterface(address);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Secure connection to localhost"))
        << "a screen reader reads the address and that it is secure";
    closeWithCaptionButton(window, run);
}

TEST_F(SignInWindowTest, PlainHttpPageIsRefused) {
    startService(false);
    PlainHttpPage plain;
    const QString refusal = QStringLiteral(
        "The sign-in page at 127.0.0.1 was refused because it does not use a secure connection (https).");

    // Opened on a plain http address: the page is never asked for, the window says why.
    WebSignInWindow window(engine);
    // Set explicitly, because with loopback http allowed the window would show this page, as the
    // last part of the test does.
    window.setLoopbackHttpAllowed(false);
    auto run = std::make_shared<SignInRun>();
    runSignIn(window, plain.url(), run);
    ASSERT_TRUE(waitUntil([&] { return window.window() != nullptr; }));
    auto* shown = window.window();
    EXPECT_TRUE(waitUntil([&] { return itemVisible(*shown, QStringLiteral("signInRefused")); }));
    EXPECT_EQ(itemText(*shown, QStringLiteral("signInRefusedText")), refusal);
    EXPECT_FALSE(itemVisible(*shown, QStringLiteral("signInLock")));
    EXPECT_TRUE(itemVisible(*shown, QStringLiteral("signInNotSecure")));
    // A request could still be on its way when the refusal shows, so the count is read a second
    // later.
    waitUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(plain.requests(), 0);
    closeWithCaptionButton(window, run);

    // A secure page that sends the browser to a plain http page: refused too.
    run = openPage(window);
    // The script ends in a plain text, so its result is "sent" and not the value of the
    // assignment.
    runJavaScript(window, QStringLiteral("location.href = '%1'; 'sent'").arg(plain.url().toString()));
    // The first sign-in's window was closed, so the pointer is fetched again.
    shown = window.window();
    EXPECT_TRUE(waitUntil([&] { return itemVisible(*shown, QStringLiteral("signInRefused")); }));
    EXPECT_EQ(itemText(*shown, QStringLiteral("signInRefusedText")), refusal);
    waitUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(plain.requests(), 0) << "the http page was never requested";
    closeWithCaptionButton(window, run);

    // Development builds show plain http pages on loopback addresses, without the lock.
    WebSignInWindow development(engine);
    development.setLoopbackHttpAllowed(true);
    auto devRun = std::make_shared<SignInRun>();
    runSignIn(development, plain.url(), devRun);
    ASSERT_TRUE(waitUntil([&] { return development.window() != nullptr; }));
    // The two refused attempts left the count at 0, so 1 means exactly this window's request.
    EXPECT_TRUE(waitUntil([&] { return plain.requests() == 1; }, signInTimeout));
    EXPECT_TRUE(waitUntil(
        [&] {
            // Asked repeatedly, since the request is counted before the page is built. This is the
            // nested use for which runJavaScript() keeps a separate array per call.
            return runJavaScript(development, QStringLiteral("document.forms.plain !== undefined")) == "true";
        },
        signInTimeout));
    EXPECT_FALSE(itemVisible(*development.window(), QStringLiteral("signInRefused")));
    EXPECT_FALSE(itemVisible(*development.window(), QStringLiteral("signInLock")));
    EXPECT_TRUE(itemVisible(*development.window(), QStringLiteral("signInNotSecure")));
    closeWithCaptionButton(development, devRun);
}
