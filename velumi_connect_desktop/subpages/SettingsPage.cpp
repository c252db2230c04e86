#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/DownloadDirectory.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// The removal of the eduroam connection after the reset: started, not awaited, its failure not shown.
QCoro::Task<> removeWifiInBackground() {
    try {
        co_await VelumiWifi::removeWifi();
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error removing the eduroam connection"),
                      LogLevel::WARNING, StackTrace::current());
    }
}

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ProxyFieldErrors validateProxyFields(bool proxyOn, const QString& address, const QString& port,
                                     const QString& username, const QString& password) {
    static const QRegularExpression notADigit(QStringLiteral("[^1234567890]"));
    ProxyFieldErrors errors;
    if (proxyOn && address.isEmpty()) {
        errors.address = ProxyFieldError::addressRequired;
    }
    if (proxyOn && port.isEmpty()) {
        errors.port = ProxyFieldError::portRequired;
    } else if (!port.isEmpty()) {
        // Only digits 0 to 9, naming a TCP port: 1 to 65535 (a longer number does not convert).
        bool number = false;
        const int value = port.toInt(&number);
        if (notADigit.match(port).hasMatch() || !number || value < 1 || value > 65535) {
            errors.port = ProxyFieldError::portInvalid;
        }
    }
    if (proxyOn && username.isEmpty() && !password.isEmpty()) {
        errors.username = ProxyFieldError::usernameRequired;
    }
    if (proxyOn && password.isEmpty() && !username.isEmpty()) {
        errors.password = ProxyFieldError::passwordRequired;
    }
    return errors;
}

QString logExportFileName(const QString& logTime) {
    return QStringLiteral("velumi_connect_log_") +
           QString(logTime).replace(QLatin1Char(':'), QLatin1Char('_')) + QStringLiteral(".log");
}

SettingsPage::SettingsPage(App& app, QObject* parent)
    : ScreenState(app, parent) {
    connect(&app, &App::languageChanged, this, &SettingsPage::languageChanged);
    connect(&app, &App::languageChanged, this, &SettingsPage::messagesChanged);
}

void SettingsPage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    _load();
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

QString SettingsPage::message(ProxyFieldError error) {
    switch (error) {
    case ProxyFieldError::none:
        return {};
    case ProxyFieldError::addressRequired:
        return tr("A valid proxy address is required");
    case ProxyFieldError::portRequired:
        return tr("A valid port is required");
    case ProxyFieldError::portInvalid:
        return tr("Invalid value for port");
    case ProxyFieldError::usernameRequired:
        return tr("Please enter a username");
    case ProxyFieldError::passwordRequired:
        return tr("Please enter a password");
    }
    return {};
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
    _reset();
}

void SettingsPage::chooseLanguage(const QString& languageCode) {
    const QString code = languageCode.isEmpty() ? language() : languageCode;
    try {
        Preferences().setString(Preferences::locale, code);
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Could not store the language preference"),
                      LogLevel::WARNING);
    }
    app()->theme()->setLocale(code);
}

void SettingsPage::switchProxy(bool on) {
    _switchProxy(on);
}

void SettingsPage::save() {
    _save();
}

void SettingsPage::exportLogs() {
    _exportLogs();
}

QCoro::Task<> SettingsPage::_load() {
    const ShownGuard shown(this);
    const bool useProxy = Preferences().getBool(Preferences::useProxy).value_or(false);
    if (shown) {
        m_proxyOn = useProxy;
        emit proxyOnChanged();
        validate();
    }
    try {
        auto reading = Api::instance().getHttpProxyConfig();
        const std::optional<ProxyConfig> config = co_await std::move(reading);
        if (config && shown) {
            m_address = config->address;
            m_port = config->port;
            m_username = config->username.value_or(QString());
            m_password = config->password.value_or(QString());
            validate();
        }
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error loading proxy config"), LogLevel::ERROR,
                      StackTrace::current());
    }
}

QCoro::Task<> SettingsPage::_switchProxy(bool on) {
    const QPointer<SettingsPage> self(this);
    const quint64 generation = ++m_switchGeneration;
    try {
        Preferences().setBool(Preferences::useProxy, on);
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Could not store the proxy preference"),
                      LogLevel::WARNING);
    }
    if (isShown()) {
        m_proxyOn = on;
        emit proxyOnChanged();
        validate();
    }
    if (!on) {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides());
        co_return;
    }
    try {
        auto reading = Api::instance().getHttpProxyConfig();
        std::optional<ProxyConfig> config = co_await std::move(reading);
        // A later flip of the switch decides the route.
        if (config && (!self || self->m_switchGeneration == generation)) {
            ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
        }
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error loading proxy config"), LogLevel::ERROR,
                      StackTrace::current());
    }
}

QCoro::Task<> SettingsPage::_save() {
    if (!m_proxyOn || !m_errors.allValid()) {
        co_return;
    }
    const QPointer<SettingsPage> self(this);
    const ShownGuard shown(this);
    auto* const app = this->app();
    const quint64 generation = m_switchGeneration;
    ProxyConfig config{m_address, m_port, unlessEmpty(m_username), unlessEmpty(m_password)};
    bool stored = false;
    try {
        auto writing =
            SecretStore::write(SecretStoreKeys::proxyConfig, QString::fromStdString(config.toJson().dump()));
        co_await std::move(writing);
        stored = true;
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error saving proxy config"), LogLevel::ERROR,
                      StackTrace::current());
    }
    if (!stored) {
        if (shown) {
            auto dialog =
                app->dialogs()->showErrorDialog(tr("The proxy settings could not be saved in the keyring."));
            co_await std::move(dialog);
        }
        co_return;
    }
    // Switched off while the keyring stored it: the connections stay direct.
    if (!self || self->m_switchGeneration == generation) {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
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
    bool removed = false;
    try {
        auto removal = SecretStore::removeAll();
        co_await std::move(removal);
        removed = true;
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error resetting the app"), LogLevel::ERROR,
                      StackTrace::current());
    }
    if (!removed) {
        if (shown) {
            auto dialog =
                app->dialogs()->showErrorDialog(tr("The app data could not be deleted from the keyring."));
            co_await std::move(dialog);
        }
        co_return;
    }
    removeWifiInBackground();
    app->clearWebSession();
    app->removeAllAndPush(App::loginRoute);
}

QCoro::Task<std::optional<QString>> SettingsPage::_exportLogs() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto lookup = DownloadDirectory::find();
    const std::optional<QString> directory = co_await std::move(lookup);
    if (!directory) {
        MyLogger::warning(QStringLiteral("No download directory for the log export"));
        co_return std::nullopt;
    }
    const QString path = *directory + QLatin1Char('/') +
                         logExportFileName(Utils::getCurrentTime(LogsProvider::instance().config()));
    try {
        auto reading = LogsProvider::instance().getAll();
        const std::vector<Log> logs = co_await std::move(reading);
        // Created also when there is no record, so that the file the dialog names exists.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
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
        MyLogger::log(std::current_exception(), QStringLiteral("Error exporting the log file"),
                      LogLevel::ERROR, StackTrace::current());
        co_return std::nullopt;
    }
    if (shown) {
        auto dialog = app->dialogs()->showInfoDialog(tr("Log file exported to") + QLatin1Char(' ') + path);
        co_await std::move(dialog);
    }
    co_return path;
}
