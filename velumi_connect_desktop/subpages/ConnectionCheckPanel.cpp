/*
 * Runs the connection check for a page, publishes the report as a list for the view and carries
 * out the fix chosen for an entry. start() opens the panel and calls run(), which stores the
 * report that items(), fix() and save() read. A fix that changes the installation goes through a
 * flow supplied by the page and ends in a new run(). m_running keeps checks and fixes from
 * overlapping, and a guard on the page is tested after the long waits, before the panel's state is
 * touched again.
 */
#include "velumi_connect_desktop/subpages/ConnectionCheckPanel.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/Dialogs.h"
#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/ConnectionCheckAction.h"

#include <QVariantMap>

using Fix = ConnectionCheckItem::Fix;

ConnectionCheckPanel::ConnectionCheckPanel(ScreenState& page, const ConnectionCheckAction& check, Flows flows)
    : QObject(&page)
    , m_page(page)
    , m_check(check)
    , m_flows(std::move(flows)) {}

QVariantList ConnectionCheckPanel::items() const {
    QVariantList list;
    if (!m_report) {
        return list;
    }
    for (const ConnectionCheckItem& item : m_report->items) {
        // The kind of fix is left out of the map: the view hands back the entry's index, and fix()
        // looks the kind up in the report.
        list << QVariantMap{
            {QStringLiteral("title"), item.title},
            {QStringLiteral("result"), static_cast<int>(item.result)},
            {QStringLiteral("resultText"), item.resultText},
            {QStringLiteral("explanation"), item.explanation},
            {QStringLiteral("fixText"), item.fixText},
        };
    }
    return list;
}

void ConnectionCheckPanel::start() {
    m_offered = false;
    m_open = true;
    emit changed();
    runInBackground(run(), QStringLiteral("The connection check failed"));
}

// Closing does not stop a running check; its report is still stored when it arrives.
void ConnectionCheckPanel::close() {
    m_open = false;
    emit changed();
}

void ConnectionCheckPanel::dismissOffer() {
    m_offered = false;
    emit changed();
}

void ConnectionCheckPanel::offer() {
    m_offered = true;
    emit changed();
}

void ConnectionCheckPanel::applyFix(int index) {
    runInBackground(fix(index), QStringLiteral("The fix of the connection check failed"));
}

void ConnectionCheckPanel::saveReport() {
    runInBackground(save(), QStringLiteral("Saving the helpdesk report failed"));
}

QCoro::Task<> ConnectionCheckPanel::run() {
    // While a check or an installation fix is under way, start() still opens the panel, but no
    // second check begins.
    if (m_running) {
        co_return;
    }
    const ShownGuard shown(&m_page);
    m_running = true;
    emit changed();
    auto running = m_check.run(AppLocalizations::of(m_page));
    ConnectionCheckReport report = co_await std::move(running);
    if (!shown) {
        co_return;
    }
    // The earlier report stays in place until here, so items() lists the old results while a new
    // check runs.
    m_report = std::move(report);
    m_running = false;
    emit changed();
}

QCoro::Task<> ConnectionCheckPanel::fix(int index) {
    // The index comes from the view: with a report of 3 items, 0 to 2 pass, while -1 and 3 are
    // ignored.
    if (!m_report || index < 0 || index >= m_report->items.size() || m_running) {
        co_return;
    }
    const ShownGuard shown(&m_page);
    Dialogs* const dialogs = m_page.app()->dialogs();
    switch (m_report->items.at(index).fix) {
    case Fix::none:
        co_return;
    case Fix::reinstall:
    case Fix::requestNew: {
        const std::function<QCoro::Task<>()>& flow =
            m_report->items.at(index).fix == Fix::reinstall ? m_flows.reinstall : m_flows.requestNew;
        // Set around the page's flow as well, so that neither run() nor another fix can start in
        // the meantime.
        m_running = true;
        emit changed();
        auto fixing = flow();
        co_await std::move(fixing);
        if (!shown) {
            co_return;
        }
        // Must be cleared before the run() below, which would otherwise return at once and leave
        // the old report in place.
        m_running = false;
        break;
    }
    // Here and in the helpdesk case the user has to act, so the method returns after the dialog
    // without a new check.
    case Fix::setClockAutomatically: {
        auto dialog = dialogs->showInfoDialog(tr(
            "Open the system settings, go to Date & Time and switch on automatic date and time. Then check "
            "the connection again."));
        co_await std::move(dialog);
        co_return;
    }
    case Fix::contactHelpdesk: {
        auto dialog = dialogs->showInfoDialog(
            tr("This cannot be fixed on this computer. Please contact your helpdesk and send them the report "
               "(\"Save a report for the helpdesk\")."));
        co_await std::move(dialog);
        co_return;
    }
    }
    auto again = run();
    co_await std::move(again);
}

// An empty result covers two cases: no report yet, which shows no dialog, and a failed save, which
// shows an error while the page is still there.
QCoro::Task<std::optional<QString>> ConnectionCheckPanel::save() {
    if (!m_report) {
        co_return std::nullopt;
    }
    const ShownGuard shown(&m_page);
    auto saving = m_check.saveReport(*m_report);
    const std::optional<QString> path = co_await std::move(saving);
    if (!shown) {
        // The save has already ended, so the caller still gets its result; just the dialogs are
        // left out.
        co_return path;
    }
    Dialogs* const dialogs = m_page.app()->dialogs();
    if (path) {
        auto dialog = dialogs->showInfoDialog(tr("Report for the helpdesk saved to %1").arg(*path));
        co_await std::move(dialog);
    } else {
        auto dialog = dialogs->showErrorDialog(tr("The report could not be saved in the download folder."));
        co_await std::move(dialog);
    }
    co_return path;
}
