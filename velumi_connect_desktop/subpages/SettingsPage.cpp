#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/DownloadDirectory.h"
#include "platform/Preferences.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/ProxySettingsActions.h"
#include "velumi_connect_desktop/actions/ResetAction.h"
#include "velumi_connect_desktop/actions/ShowInFolder.h"
#include "velumi_connect_desktop/cli/ExpiryReminder.h"

#include <QFile>
#include <stdexcept>

namespace {

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QString logExportFileName(const QString& logTime) {
    return QStringLiteral("velumi_connect_log_") +
           QString(logTime).replace(QLatin1Char(':'), QLatin1Char('_')) + QStringLiteral(".log");
}

SettingsPage::SettingsPage(App& app, ProxySettingsActions& proxySettings, ResetAction& resetAction,
                           ShowInFolder& showInFolder, QObject* parent)
    : ScreenState(app, parent)
    , m_proxySettings(proxySettings)
    , m_resetAction(resetAction)
    , m_showInFolder(showInFolder) {
    connect(&app, &App::languageChanged, this, &SettingsPage::languageChanged);
    connect(&app, &App::languageChanged, this, &SettingsPage::messagesChanged);
    m_savedNoticeTimer = new QTimer(this);
    m_savedNoticeTimer->setSingleShot(true);
    connect(m_savedNoticeTimer, &QTimer::timeout, this, [this] { setSavedNoticeShown(false); });
}

void SettingsPage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    runInBackground(_load(), QStringLiteral("Loading the proxy settings failed"));
}

void SettingsPage::hide() {
    ScreenState::hide();
    clearFields();
}

void SettingsPage::clearFields() {
    m_address.clear();
    m_port.clear();
    m_username.clear();
    m_password.clear();
    validate();
}

QString SettingsPage::language() const {
    return app()->language();
}

void SettingsPage::validate() {
    const auto errors = validateProxyFields(m_proxyOn, m_address, m_port, m_username, m_password);
    const bool messages = errors != m_errors;
    m_errors = errors;
    emit fieldsChanged();
    if (messages) {
        emit messagesChanged();
    }
}

void SettingsPage::setAddress(const QString& address) {
    if (isShown() && address != m_address) {
        m_address = address;
        validate();
    }
}

void SettingsPage::setPort(const QString& port) {
    if (isShown() && port != m_port) {
        m_port = port;
        validate();
    }
}

void SettingsPage::setUsername(const QString& username) {
    if (isShown() && username != m_username) {
        m_username = username;
        validate();
    }
}

void SettingsPage::setPassword(const QString& password) {
    if (isShown() && password != m_password) {
        m_password = password;
        validate();
    }
}

void SettingsPage::reset() {
    runInBackground(_reset(), QStringLiteral("The app reset failed"));
}

void SettingsPage::chooseLanguage(const QString& languageCode) {
    const QString code = languageCode.isEmpty() ? language() : languageCode;
    Preferences().saveString(Preferences::locale, code);
    app()->theme()->setLocale(code);
}

void SettingsPage::switchProxy(bool on) {
    if (isShown() && on != m_proxyOn) {
        m_proxyOn = on;
        emit proxyOnChanged();
        validate();
    }
}

void SettingsPage::save() {
    runInBackground(_save(), QStringLiteral("Saving the proxy settings failed"));
}

void SettingsPage::exportLogs() {
    runInBackground(_exportLogs(), QStringLiteral("Error exporting the log file"));
}

QCoro::Task<> SettingsPage::_load() {
    const ShownGuard shown(this);
    m_proxyOn = m_proxySettings.isProxyOn();
    emit proxyOnChanged();
    validate();
    auto reading = m_proxySettings.load();
    const std::optional<ProxyConfig> config = co_await std::move(reading);
    if (config && shown) {
        m_address = config->address;
        m_port = config->port;
        m_username = config->username.value_or(QString());
        m_password = config->password.value_or(QString());
        validate();
    }
}

QCoro::Task<bool> SettingsPage::_save() {
    if (m_proxyOn && !m_errors.allValid()) {
        co_return false;
    }
    const ShownGuard shown(this);
    auto* const app = this->app();
    std::optional<ProxyConfig> config;
    if (m_proxyOn) {
        config = ProxyConfig{m_address, m_port, unlessEmpty(m_username), unlessEmpty(m_password)};
    }
    auto saving = m_proxySettings.save(m_proxyOn, std::move(config));
    const bool stored = co_await std::move(saving);
    if (!shown) {
        co_return stored;
    }
    if (stored) {
        setSavedNoticeShown(true);
        m_savedNoticeTimer->start(m_savedNoticeDuration);
    } else {
        auto dialog =
            app->dialogs()->showErrorDialog(tr("The proxy settings could not be saved in the keyring."));
        co_await std::move(dialog);
    }
    co_return stored;
}

void SettingsPage::setSavedNoticeShown(bool shown) {
    if (m_savedNoticeShown != shown) {
        m_savedNoticeShown = shown;
        emit savedNoticeShownChanged();
    }
}

QCoro::Task<> SettingsPage::_reset() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto question = app->dialogs()->askyesno(tr(
        "All application data and the configured eduroam profile will be deleted. This is not reversible."));
    const bool confirmed = co_await std::move(question);
    if (!confirmed || !shown) {
        co_return;
    }
    auto reset = m_resetAction.run();
    const auto outcome = co_await std::move(reset);
    if (outcome == ResetAction::Outcome::keyringFailed) {
        if (shown) {
            auto dialog =
                app->dialogs()->showErrorDialog(tr("The app data could not be deleted from the keyring."));
            co_await std::move(dialog);
        }
        co_return;
    }
    if (outcome == ResetAction::Outcome::wifiRemovalFailed) {
        auto dialog = app->dialogs()->showErrorDialog(
            tr("The app data was deleted, but the eduroam connection could not be removed. Please remove it "
               "in the network settings."));
        co_await std::move(dialog);
    }
    app->clearWebSession();
    app->removeAllAndPush(App::Route::Login);
}

QCoro::Task<std::optional<QString>> SettingsPage::_exportLogs() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto lookup = DownloadDirectory::find();
    const std::optional<QString> directory = co_await std::move(lookup);
    if (!directory) {
        MyLogger::log(nullptr, QStringLiteral("No download directory for the log export"), LogLevel::ERROR,
                      StackTrace::current());
        if (shown) {
            auto dialog = app->dialogs()->showErrorDialog(
                tr("The log file could not be exported because no download folder was found."));
            co_await std::move(dialog);
        }
        co_return std::nullopt;
    }
    const QString path = *directory + QLatin1Char('/') +
                         logExportFileName(Utils::getCurrentTime(LogsProvider::instance().config()));
    std::exception_ptr failure;
    try {
        auto reading = LogsProvider::instance().getAll();
        const std::vector<Log> logs = co_await std::move(reading);
        // Created also when there is no record, so that the file the dialog names exists. It holds
        // serial numbers, profile names and error texts: readable by the user only.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw std::runtime_error("Cannot open " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        }
        for (const Log& log : logs) {
            const QByteArray text = (log.toString() + QLatin1Char('\n')).toUtf8();
            if (file.write(text) != text.size() || !file.flush()) {
                throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                         file.errorString().toStdString());
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What was written stays in the file; the records stay in the log.
        MyLogger::log(failure, QStringLiteral("Error exporting the log file"), LogLevel::ERROR,
                      StackTrace::current());
        if (shown) {
            auto dialog = app->dialogs()->showErrorDialog(
                tr("The log file could not be written to the folder %1.").arg(*directory));
            co_await std::move(dialog);
        }
        co_return std::nullopt;
    }
    if (shown) {
        constexpr int showInFolder = 0;
        auto dialog = app->dialogs()->show({tr("Information"),
                                            tr("Log file exported to") + QLatin1Char(' ') + path,
                                            {tr("Show in folder"), tr("Ok")},
                                            1});
        if (co_await std::move(dialog) == showInFolder) {
            auto showing = m_showInFolder.show(path);
            if (!co_await std::move(showing) && shown) {
                auto failed = app->dialogs()->showErrorDialog(
                    tr("The folder could not be opened. The log file is at %1").arg(path));
                co_await std::move(failed);
            }
        }
    }
    co_return path;
}

bool SettingsPage::expiryReminder() const {
    return expiryReminderOn(Preferences());
}

void SettingsPage::setExpiryReminder(bool on) {
    Preferences().saveBool(Preferences::expiryReminder, on);
    emit expiryReminderChanged();
}
