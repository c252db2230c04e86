/*
 * Builds the application's dialogs on one coroutine, show(): it makes a DialogRequest owned by
 * this object, adds it to m_open, waits for its answered signal, then takes it off the list again.
 * The helpers supply the texts and buttons, and the yes/no ones compare the returned index with
 * that of their confirming button. openChanged goes out after both changes of the list.
 */
#include "velumi_connect_desktop/Dialogs.h"

#include <QCoroSignal>
#include <QPointer>

Dialogs::Dialogs(QObject* parent)
    : QObject(parent) {}

QCoro::Task<int> Dialogs::show(DialogRequest::Content content) {
    const QPointer<DialogRequest> request = new DialogRequest(std::move(content), this);
    m_open.append(request);
    emit openChanged();

    auto answered = qCoro(request.data(), &DialogRequest::answered);
    const auto answer = co_await std::move(answered);

    // The dialogs go with this object; an answer that arrives is always from a live request.
    m_open.removeOne(request.data());
    // Announced before the request is freed, so that a reader of the list has let go of it by
    // then.
    emit openChanged();
    request->deleteLater();
    co_return answer;
}

QCoro::Task<bool> Dialogs::askyesno(QString text) {
    constexpr int confirm = 0;
    auto dialog = show({tr("Please confirm"), std::move(text), {tr("Confirm"), tr("Cancel")}, 1});
    // Dismissing gives -1, which is no button's index, so it counts as false just as Cancel (1)
    // does.
    co_return co_await std::move(dialog) == confirm;
}

QCoro::Task<bool> Dialogs::askToProceed(QString text, QString actionName) {
    constexpr int proceed = 0;
    auto dialog = show({tr("Please confirm"), std::move(text), {std::move(actionName), tr("Cancel")}, 1});
    co_return co_await std::move(dialog) == proceed;
}

QCoro::Task<> Dialogs::showErrorDialog(QString message) {
    auto dialog = show({tr("Something went wrong"), std::move(message), {tr("Ok")}, 0});
    co_await std::move(dialog);
}

QCoro::Task<> Dialogs::showInfoDialog(QString message) {
    auto dialog = show({tr("Information"), std::move(message), {tr("Ok")}, 0});
    co_await std::move(dialog);
}

QCoro::Task<bool> Dialogs::askCloseConfirmation() {
    constexpr int yes = 0;
    auto dialog = show(
        {tr("Confirm close"), tr("Are you sure you want to close this window?"), {tr("Yes"), tr("No")}, 0});
    co_return co_await std::move(dialog) == yes;
}

QCoro::Task<> Dialogs::showAuthenticationError(QString body) {
    auto dialog = show({tr("Authentication error"), std::move(body), {tr("Ok")}, 0});
    co_await std::move(dialog);
}

QList<QObject*> Dialogs::openObjects() const {
    return {m_open.cbegin(), m_open.cend()};
}
