#pragma once

#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/actions/LogExportAction.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class ProxySettingsActions;
class ResetAction;

// What is wrong with one proxy field, if anything.
enum class ProxyFieldError {
    none,
    addressRequired,  // proxy on, address empty
    portRequired,     // proxy on, port empty
    portInvalid,      // the port holds a character other than 0 to 9 or is not 1 to 65535 (proxy on or off)
    usernameRequired, // proxy on, a password without user name
    passwordRequired, // proxy on, a user name without password
};

struct ProxyFieldErrors {
    ProxyFieldError address = ProxyFieldError::none;
    ProxyFieldError port = ProxyFieldError::none;
    ProxyFieldError username = ProxyFieldError::none;
    ProxyFieldError password = ProxyFieldError::none;

    bool allValid() const {
        return address == ProxyFieldError::none && port == ProxyFieldError::none &&
               username == ProxyFieldError::none && password == ProxyFieldError::none;
    }
    bool operator==(const ProxyFieldErrors&) const = default;
};

// The rules of the proxy fields. Any non-empty string of digits is a port (no range check); user name
// and password are given both or neither.
ProxyFieldErrors validateProxyFields(bool proxyOn, const QString& address, const QString& port,
                                     const QString& username, const QString& password);

// The page "Settings" of the main window: the app reset, the language, the HTTP proxy and the log
// export. The proxy switch mirrors the preference "useProxy"; the fields are loaded from the keyring's
// "proxy-config" each time the page is shown and kept only while it is shown.
class SettingsPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are created by the MainPage")
    Q_PROPERTY(bool proxyOn READ isProxyOn NOTIFY proxyOnChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool addressValid READ addressValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool portValid READ portValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool usernameValid READ usernameValid NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordValid READ passwordValid NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressMessage READ addressMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString portMessage READ portMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString usernameMessage READ usernameMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString passwordMessage READ passwordMessage NOTIFY messagesChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool expiryReminder READ expiryReminder WRITE setExpiryReminder NOTIFY expiryReminderChanged)

public:
    SettingsPage(App& app, ProxySettingsActions& proxySettings, ResetAction& resetAction,
                 LogExportAction& logExport, QObject* parent = nullptr);

    // Loads the proxy switch and the stored proxy configuration (once).
    void start() override;
    void hide() override;

    bool isProxyOn() const { return m_proxyOn; }
    const QString& address() const { return m_address; }
    const QString& port() const { return m_port; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    void setAddress(const QString& address);
    void setPort(const QString& port);
    void setUsername(const QString& username);
    void setPassword(const QString& password);

    const ProxyFieldErrors& fieldErrors() const { return m_errors; }
    bool addressValid() const { return m_errors.address == ProxyFieldError::none; }
    bool portValid() const { return m_errors.port == ProxyFieldError::none; }
    bool usernameValid() const { return m_errors.username == ProxyFieldError::none; }
    bool passwordValid() const { return m_errors.password == ProxyFieldError::none; }
    // The message below each field in the language in effect; empty when the field is valid.
    QString addressMessage() const { return message(m_errors.address); }
    QString portMessage() const { return message(m_errors.port); }
    QString usernameMessage() const { return message(m_errors.username); }
    QString passwordMessage() const { return message(m_errors.password); }
    static QString message(ProxyFieldError error);

    // The language code in effect: "en" or "de".
    QString language() const;

    // The switch "Remind me before my profile expires": the preference "expiryReminder", on unless the
    // user turned it off. A preference that cannot be saved is logged and the switch stays as it was.
    bool expiryReminder() const;
    void setExpiryReminder(bool on);

    // The buttons and choices of the page. Each starts its flow and returns at once.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void chooseLanguage(const QString& languageCode);
    Q_INVOKABLE void switchProxy(bool on);
    Q_INVOKABLE void save();
    Q_INVOKABLE void exportLogs();

    // The flows behind them, for the tests to await.
    QCoro::Task<> loadFlow();
    QCoro::Task<> resetFlow();
    QCoro::Task<> switchProxyFlow(bool on);
    QCoro::Task<> saveFlow();
    // Completes with the path of the written file, or nothing when the export ended without one.
    QCoro::Task<std::optional<QString>> exportLogsFlow();

signals:
    void proxyOnChanged();
    void fieldsChanged();
    void messagesChanged();
    void languageChanged();
    void expiryReminderChanged();

private:
    void validate();
    void clearFields();

    ProxySettingsActions& m_proxySettings;
    ResetAction& m_resetAction;
    LogExportAction& m_logExport;
    bool m_started = false;
    bool m_proxyOn = false;
    QString m_address;
    QString m_port;
    QString m_username;
    QString m_password;
    ProxyFieldErrors m_errors;
};
