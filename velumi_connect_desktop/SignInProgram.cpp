// The sign-in window's own program (velumi-sign-in): shows one WebSignInWindow for the app, which
// starts it for each embedded sign-in (platform/WebSignInProcess.h describes what the two say), and
// ends when the window closes. Qt WebEngine and Chromium's processes live only here.

#include "BuildConfig.h"
#include "platform/PlatformException.h"
#include "platform/ProcessProtection.h"
#include "platform/StateError.h"
#include "platform/WebSignInWindow.h"
#include "velumi_connect_desktop/AppLocalizations.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QWindow>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

void report(const QJsonObject& message) {
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    qsizetype written = 0;
    while (written < line.size()) {
        const auto result = ::write(STDOUT_FILENO, line.constData() + written, line.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return; // the app is gone; nobody to tell
        }
        written += result;
    }
}

// Reads the app's lines from standard input; at its end the window closes.
class Input : public QObject {
    Q_OBJECT
public:
    explicit Input(QObject* parent)
        : QObject(parent)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Input::readAvailable);
    }

    // Blocks for the first line: the sign-in itself, written by the app right after the start.
    QJsonObject firstLine() {
        while (!m_buffer.contains('\n')) {
            if (!readOnce()) {
                break;
            }
        }
        return takeLine().value_or(QJsonObject());
    }

signals:
    void message(const QJsonObject& message);
    void ended();

private:
    bool readOnce() {
        char chunk[4096];
        const auto count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            return true;
        }
        if (count <= 0) {
            m_ended = true;
            return false;
        }
        m_buffer.append(chunk, count);
        return true;
    }

    std::optional<QJsonObject> takeLine() {
        const auto end = m_buffer.indexOf('\n');
        if (end < 0) {
            return std::nullopt;
        }
        const auto line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }

    void readAvailable() {
        readOnce();
        while (const auto line = takeLine()) {
            emit message(*line);
        }
        if (m_ended) {
            m_notifier.setEnabled(false);
            emit ended();
        }
    }

    QSocketNotifier m_notifier;
    QByteArray m_buffer;
    bool m_ended = false;
};

QCoro::Task<> signIn(WebSignInWindow& window, QUrl url, QString callbackScheme) {
    try {
        auto signingIn = window.authenticate(std::move(url), std::move(callbackScheme));
        const QUrl callback = co_await std::move(signingIn);
        report({{QStringLiteral("callback"), QString::fromUtf8(callback.toEncoded())}});
    } catch (const PlatformException& error) {
        if (error.code() == PlatformException::canceled) {
            report({{QStringLiteral("canceled"), true}});
        } else {
            report({{QStringLiteral("unavailable"), error.message()}});
        }
    } catch (const StateError& error) {
        report({{QStringLiteral("unavailable"), error.message()}});
    } catch (const std::exception& error) {
        report({{QStringLiteral("unavailable"), QString::fromUtf8(error.what())}});
    }
    QCoreApplication::quit();
}

// Whether Qt Quick's software renderer was chosen (the variables Qt reads for it).
bool quickDrawsInSoftware() {
    const QString backend = qEnvironmentVariableIsSet("QT_QUICK_BACKEND")
                                ? qEnvironmentVariable("QT_QUICK_BACKEND")
                                : qEnvironmentVariable("QMLSCENE_DEVICE");
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

} // namespace

int main(int argc, char** argv) {
#ifdef VELUMI_PROTECT_PROCESS
    // Release builds: the page's password and the callback's code stay out of core dumps and out of
    // reach of the user's other processes, as in the app.
    protectProcessMemory();
#endif
    // Qt WebEngine shares OpenGL contexts with Qt Quick; this has to be set before the application object,
    // which then makes the shared context (Qt WebEngine needs one even when it draws in software).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // When Qt Quick is told to draw in software, so does the web engine, and nothing uses OpenGL: on X11
    // the shared context is then made without loading the OpenGL driver (which took some 30 ms before
    // the window under Mesa's software rasteriser).
    if (quickDrawsInSoftware() && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QString::fromUtf8(BuildConfig::appId));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("velumi"));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(BuildConfig::appId));
    // No quit when the window closes: the outcome is reported first.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Made before the sign-in is read: the app's request waits in the pipe meanwhile.
    QQmlEngine engine;
    auto* input = new Input(&application);
    const auto request = input->firstLine();
    const QUrl url(request.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) {
        report(
            {{QStringLiteral("unavailable"), QStringLiteral("The sign-in window got no sign-in address")}});
        return 2;
    }

    std::shared_ptr<const AppLocalizations> localizations;
    try {
        localizations = lookupAppLocalizations(request.value(QStringLiteral("language")).toString());
    } catch (const UnsupportedLocaleError&) {
        localizations = lookupAppLocalizations(AppLocalizations::supportedLanguages().constFirst());
    }
    localizations->install();

    if (const auto paths = request.value(QStringLiteral("importPaths")).toArray(); !paths.isEmpty()) {
        QStringList list;
        for (const auto& path : paths) {
            list << path.toString();
        }
        engine.setImportPathList(list);
    }
    WebSignInWindow window(engine);
    window.setDarkTheme(request.value(QStringLiteral("dark")).toBool());
    window.setLoopbackHttpAllowed(request.value(QStringLiteral("allowLoopbackHttp")).toBool());
    // On X11: transient for the app's main window, by its id.
    std::unique_ptr<QWindow> parent;
    bool idRead = false;
    const auto parentId = request.value(QStringLiteral("parentWindow")).toString().toULongLong(&idRead);
    if (idRead && parentId != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        parent.reset(QWindow::fromWinId(static_cast<WId>(parentId)));
        window.setTransientParent(parent.get());
    }

    // Closing, asked for by the app (or by the end of its input: the app is gone or done with the
    // window); asked for before the window shows, it closes as soon as it does.
    bool closeAsked = false;
    const auto close = [&window, &closeAsked] {
        closeAsked = true;
        if (window.window()) {
            window.clearWebSession();
        }
    };
    QObject::connect(&window, &WebSignInWindow::opened, &window, [&window, &closeAsked] {
        report({{QStringLiteral("opened"), true}});
        if (closeAsked) { // from the event loop: the window is not waited for yet
            QMetaObject::invokeMethod(&window, &WebSignInWindow::clearWebSession, Qt::QueuedConnection);
        }
    });
    QObject::connect(input, &Input::message, &window, [&window, close](const QJsonObject& message) {
        if (const auto dark = message.value(QStringLiteral("dark")); dark.isBool()) {
            window.setDarkTheme(dark.toBool());
        }
        if (message.value(QStringLiteral("close")).toBool()) {
            close();
        }
    });
    QObject::connect(input, &Input::ended, &window, close);

    signIn(window, url, request.value(QStringLiteral("callbackScheme")).toString());
    const int status = QGuiApplication::exec();
    localizations->remove();
    return status;
}

#include "SignInProgram.moc"
