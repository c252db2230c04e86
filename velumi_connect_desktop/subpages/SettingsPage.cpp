/*
 * Runs the settings page: the view's calls change members or start coroutine flows in the
 * background. The proxy fields are edited in memory only; the setters, the switch and the load all
 * end in validate(), whose errors saveFlow() checks before it stores anything. The flows take a
 * ShownGuard before their first wait and test it afterwards, because the user can leave the page
 * while the keyring, a dialog or an export is pending.
 */
#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include "platform/Preferences.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/ProxySettingsActions.h"
#include "velumi_connect_desktop/actions/ResetAction.h"
#include "velumi_connect_desktop/cli/ExpiryReminder.h"

namespace {

// Turns an empty field into an absent value, the counterpart of loadFlow(), which shows an absent
// username or password as empty text.
std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

SettingsPage::SettingsPage(App& app, ProxySettingsActions& proxySettings, ResetAction& resetAction,
                           LogExportAction& logExport, QObject* parent)
    : ScreenState(app, parent)
    , m_proxySettings(proxySettings)
    , m_resetAction(resetAction)
    , m_logExport(logExport) {
    connect(&app, &App::languageChanged, this, &SettingsPage::languageChanged);
    // The messages are translated when they are read, so a new language changes their text
    // although the errors in m_errors stay the same.
    connect(&app, &App::languageChanged, this, &SettingsPage::messagesChanged);
    m_savedNoticeTimer = new QTimer(this);
    m_savedNoticeTimer->setSingleShot(true);
    connect(m_savedNoticeTimer, &QTimer::timeout, this, [this] { setSavedNoticeShown(false); });
}

void SettingsPage::start() {
    // A second call must not load again, since that would overwrite what the user has typed with
    // the stored configuration.
    if (m_started) {
        return;
    }
    m_started = true;
    runInBackground(loadFlow(), QStringLiteral("Loading the proxy settings failed"));
}

void SettingsPage::hide() {
    ScreenState::hide();
    clearFields();
}

// Writes the members directly because the setters ignore changes while the page is not shown. With
// the proxy on, validating the emptied fields gives "required" errors, so a save() after this
// stops at its check.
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
    // Compared before m_errors is overwritten. With the proxy on, changing the port from "80" to
    // "8080" emits only fieldsChanged; emptying it also emits messagesChanged, as the error
    // becomes portRequired.
    const bool messages = errors != m_errors;
    m_errors = errors;
    emit fieldsChanged();
    if (messages) {
        emit messagesChanged();
    }
}

void SettingsPage::setAddress(const QString& address) {
    // The comparison ends the round trip when the view writes back the value it was just notified
    // of. The shown check keeps a late edit from refilling fields that hide() has cleared. The
    // other setters do the same.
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
    runInBackground(resetFlow(), QStringLiteral("The app reset failed"));
}

void SettingsPage::chooseLanguage(const QString& languageCode) {
    // An empty code stores the language in effect as an explicit choice.
    const QString code = languageCode.isEmpty() ? language() : languageCode;
    Preferences().saveString(Preferences::locale, code);
    app()->theme()->setLocale(code);
}

void SettingsPage::switchProxy(bool on) {
    if (isShown() && on != m_proxyOn) {
        m_proxyOn = on;
        emit proxyOnChanged();
        // The errors depend on the switch too: switching off clears them, switching on checks the
        // fields as they stand.
        validate();
    }
}

void SettingsPage::save() {
    runInBackground(saveFlow(), QStringLiteral("Saving the proxy settings failed"));
}

void SettingsPage::exportLogs() {
    runInBackground(exportLogsFlow(), QStringLiteral("Error exporting the log file"));
}

QCoro::Task<> SettingsPage::loadFlow() {
    const ShownGuard shown(this);
    // The switch is read before the wait, so it is right at once while the fields follow when the
    // keyring answers.
    m_proxyOn = m_proxySettings.isProxyOn();
    emit proxyOnChanged();
    validate();
    auto reading = m_proxySettings.load();
    const std::optional<ProxyConfig> config = co_await std::move(reading);
    // A load that ends after the page was hidden must not put the password back into the cleared
    // fields.
    if (config && shown) {
        m_address = config->address;
        m_port = config->port;
        m_username = config->username.value_or(QString());
        m_password = config->password ? config->password->toText() : QString();
        validate();
    }
}

QCoro::Task<bool> SettingsPage::saveFlow() {
    // No dialog is needed here, as the fields already carry their messages. With the proxy off the
    // fields do not matter and config stays empty.
    if (m_proxyOn && !m_errors.allValid()) {
        co_return false;
    }
    const ShownGuard shown(this);
    auto* const app = this->app();
    std::optional<ProxyConfig> config;
    if (m_proxyOn) {
        // The validation has made sure that username and password are either both given or both
        // absent.
        config = ProxyConfig{m_address, m_port, unlessEmpty(m_username), secretOf(unlessEmpty(m_password))};
    }
    auto saving = m_proxySettings.save(m_proxyOn, std::move(config));
    const bool stored = co_await std::move(saving);
    if (!shown) {
        co_return stored;
    }
    if (stored) {
        setSavedNoticeShown(true);
        // Starting a running timer restarts it: with 3 seconds, saves at 0 and 2 seconds keep the
        // notice until second 5.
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

QCoro::Task<> SettingsPage::resetFlow() {
    const ShownGuard shown(this);
    // Taken before the first wait: the steps after the reset use this pointer and no member of the
    // page, since they run even when the page is no longer shown.
    auto* const app = this->app();
    auto question = app->dialogs()->askyesno(tr(
        "All application data and the configured eduroam profile will be deleted. This is not reversible."));
    const bool confirmed = co_await std::move(question);
    // The last point at which the flow can stop with nothing deleted.
    if (!confirmed || !shown) {
        co_return;
    }
    auto reset = m_resetAction.run();
    const auto outcome = co_await std::move(reset);
    // Here the user stays signed in and on the current page, so this branch returns before the
    // session is cleared.
    if (outcome == ResetAction::Outcome::keyringFailed) {
        if (shown) {
            auto dialog =
                app->dialogs()->showErrorDialog(tr("The app data could not be deleted from the keyring."));
            co_await std::move(dialog);
        }
        co_return;
    }
    // The app data is already gone, so this message does not depend on the page being shown, and
    // the flow goes on to the login once it is closed.
    if (outcome == ResetAction::Outcome::wifiRemovalFailed) {
        auto dialog = app->dialogs()->showErrorDialog(
            tr("The app data was deleted, but the eduroam connection could not be removed. Please remove it "
               "in the network settings."));
        co_await std::move(dialog);
    }
    app->clearWebSession();
    app->removeAllAndPush(App::Route::Login);
}

QCoro::Task<std::optional<QString>> SettingsPage::exportLogsFlow() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto exporting = m_logExport.run();
    const LogExportAction::Outcome outcome = co_await std::move(exporting);
    using Kind = LogExportAction::Outcome::Kind;
    // Only the messages depend on the page being shown; the result is returned either way.
    if (shown) {
        QString text;
        switch (outcome.kind) {
        case Kind::exported:
            text = tr("Log file exported to") + QLatin1Char(' ') + outcome.path;
            break;
        case Kind::noDownloadFolder:
            text = tr("The log file could not be exported because no download folder was found.");
            break;
        case Kind::writeFailed:
            text = tr("The log file could not be written to the folder %1.").arg(outcome.directory);
            break;
        }
        if (outcome.kind == Kind::exported) {
            // The position of "Show in folder" in the button list below; both must change
            // together.
            constexpr int showInFolder = 0;
            auto dialog =
                app->dialogs()->show({tr("Information"), text, {tr("Show in folder"), tr("Ok")}, 1});
            if (co_await std::move(dialog) == showInFolder) {
                auto showing = m_logExport.showInFolder(outcome.path);
                // The wait comes first in the condition, so that shown is tested after it.
                if (!co_await std::move(showing) && shown) {
                    auto failed = app->dialogs()->showErrorDialog(
                        tr("The folder could not be opened. The log file is at %1").arg(outcome.path));
                    co_await std::move(failed);
                }
            }
        } else {
            auto dialog = app->dialogs()->showErrorDialog(text);
            co_await std::move(dialog);
        }
    }
    if (outcome.kind != Kind::exported) {
        co_return std::nullopt;
    }
    co_return outcome.path;
}

bool SettingsPage::expiryReminder() const {
    return expiryReminderOn(Preferences());
}

void SettingsPage::setExpiryReminder(bool on) {
    Preferences().saveBool(Preferences::expiryReminder, on);
    // Emitted whether or not the value was stored: the getter reads the preference again, so the
    // view falls back to the old state when saving failed.
    emit expiryReminderChanged();
}
