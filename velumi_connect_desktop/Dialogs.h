#pragma once

#include "velumi_connect_desktop/DialogRequest.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The modal dialogs of the application. Each operation opens a dialog, which the view draws above every
// screen, and completes when the user has closed it; several may be open at once, the newest on top.
// The texts are taken in the language in effect when the dialog opens.
//
//   if (co_await dialogs.askyesno(text)) { ... }
class Dialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs belongs to the App")
    Q_PROPERTY(QList<QObject*> open READ openObjects NOTIFY openChanged)

public:
    explicit Dialogs(QObject* parent = nullptr);

    // Opens a dialog and completes with the index of the pressed button, or DialogRequest::dismissed.
    QCoro::Task<int> show(DialogRequest::Content content);

    // "Please confirm" with the question, "Confirm" (plain, answers true) and "Cancel" (emphasised,
    // answers false); dismissing answers false.
    QCoro::Task<bool> askyesno(QString text);
    // As askyesno, with the action's own name on the confirming button instead of "Confirm".
    QCoro::Task<bool> askToProceed(QString text, QString actionName);
    // "Something went wrong" with the message and an emphasised "Ok".
    QCoro::Task<> showErrorDialog(QString message);
    // "Information" with the message and an emphasised "Ok".
    QCoro::Task<> showInfoDialog(QString message);
    // "Confirm close": true for "Yes" (accent-filled), false for "No" or dismissing.
    QCoro::Task<bool> askCloseConfirmation();
    // "Authentication error" with the given body and "Ok".
    QCoro::Task<> showAuthenticationError(QString body);

    // The open dialogs, oldest first.
    const QList<DialogRequest*>& openDialogs() const { return m_open; }
    // The newest open dialog, or null.
    DialogRequest* top() const { return m_open.isEmpty() ? nullptr : m_open.constLast(); }

signals:
    void openChanged();

private:
    QList<QObject*> openObjects() const;

    QList<DialogRequest*> m_open;
};
