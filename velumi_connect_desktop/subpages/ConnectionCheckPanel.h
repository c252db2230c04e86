#pragma once

#include "velumi_connect_desktop/actions/ConnectionCheck.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <utility>

class ConnectionCheckAction;
class ScreenState;

// "Check connection" on the home page: runs the connection check and lists its results with their fix
// buttons; saves a report for the helpdesk. It belongs to its page and does nothing once the page is no
// longer shown.
class ConnectionCheckPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page has one")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool running READ isRunning NOTIFY changed)
    Q_PROPERTY(bool offered READ isOffered NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)

public:
    // The page's own flows for the fixes that change the installation: its card's "Reinstall" and
    // "Request new" (or the first installation), each with the card's questions and messages.
    struct Flows {
        std::function<QCoro::Task<>()> reinstall;
        std::function<QCoro::Task<>()> requestNew;
    };

    ConnectionCheckPanel(ScreenState& page, const ConnectionCheckAction& check, Flows flows);

    bool isOpen() const { return m_open; }
    bool isRunning() const { return m_running; }
    // A failed installation offers the check (the home page shows the offer until it is taken or closed).
    bool isOffered() const { return m_offered; }
    // One map per check: "title", "result" (0 passed, 1 failed, 2 could not check), "resultText",
    // "explanation", "fixText" (empty without a fix).
    QVariantList items() const;
    const std::optional<ConnectionCheckReport>& report() const { return m_report; }

    // Opens the panel and runs the check.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    Q_INVOKABLE void dismissOffer();
    // The fix button of the check at `index`: runs the card's "Reinstall" or "Request new" and checks
    // again; for the clock and the helpdesk it tells what to do.
    Q_INVOKABLE void applyFix(int index);
    // "Save a report for the helpdesk".
    Q_INVOKABLE void saveReport();

    void offer();

    QCoro::Task<> run();
    QCoro::Task<> fix(int index);
    // Completes with the path of the saved report, or nothing.
    QCoro::Task<std::optional<QString>> save();

signals:
    void changed();

private:
    ScreenState& m_page;
    const ConnectionCheckAction& m_check;
    Flows m_flows;
    bool m_open = false;
    bool m_running = false;
    bool m_offered = false;
    std::optional<ConnectionCheckReport> m_report;
};
