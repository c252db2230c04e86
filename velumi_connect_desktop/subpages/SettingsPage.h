#pragma once

#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/actions/LogExportAction.h"
#include "velumi_connect_desktop/util/ProxyFields.h"

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class ProxySettingsActions;
class ResetAction;

// The page "Settings" of the main window: the app reset, the language, the HTTP proxy and the log
// export. The proxy switch shows the preference "useProxy"; the fields are loaded from the keyring's
// "proxy-config" each time the page is shown and kept only while it is shown. The switch and the fields
// take effect together, with Save.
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
    Q_PROPERTY(bool savedNoticeShown READ isSavedNoticeShown NOTIFY savedNoticeShownChanged)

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
    static QString message(ProxyFieldError error) { return proxyFieldMessage(error); }

    // True for a few seconds after Save stored the settings: the view shows "Saved".
    bool isSavedNoticeShown() const { return m_savedNoticeShown; }
    // How long "Saved" stays (tests shorten it).
    void setSavedNoticeDuration(std::chrono::milliseconds duration) { m_savedNoticeDuration = duration; }

    // The language code in effect: "en" or "de".
    QString language() const;

    // The switch "Remind me before my profile expires": the preference "expiryReminder", on unless the
    // user turned it off. A preference that cannot be saved is logged and the switch stays as it was.
    bool expiryReminder() const;
    void setExpiryReminder(bool on);

    // The buttons and choices of the page. Each starts its flow and returns at once.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void chooseLanguage(const QString& languageCode);
    // The switch: enables or disables the fields; Save makes it take effect.
    Q_INVOKABLE void switchProxy(bool on);
    // Save: the switch, and with the proxy on the fields too, when they are all valid.
    Q_INVOKABLE void save();
    Q_INVOKABLE void exportLogs();

    // The flows behind them, for the tests to await.
    QCoro::Task<> loadFlow();
    QCoro::Task<> resetFlow();
    // Completes with true when Save stored the settings and installed their route.
    QCoro::Task<bool> saveFlow();
    // Completes with the path of the written file, or nothing when the export ended without one. The
    // message about the written file offers "Show in folder".
    QCoro::Task<std::optional<QString>> exportLogsFlow();

signals:
    void proxyOnChanged();
    void fieldsChanged();
    void messagesChanged();
    void languageChanged();
    void expiryReminderChanged();
    void savedNoticeShownChanged();

private:
    void validate();
    void clearFields();
    void setSavedNoticeShown(bool shown);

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
    bool m_savedNoticeShown = false;
    std::chrono::milliseconds m_savedNoticeDuration = std::chrono::seconds(3);
    QTimer* m_savedNoticeTimer = nullptr;
};
