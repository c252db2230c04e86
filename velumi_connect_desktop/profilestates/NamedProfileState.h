#pragma once

#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/util/CardEditStatus.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// What the device profile card and the profile tiles share: the name box and its rename flow (def ->
// editing on the first press; editing -> loading, the rename, its error dialog on failure, then def on
// the second). Typing stops at 20 characters, but a longer name given elsewhere (another device) is
// kept whole and may be shortened; a confirm without a change sends nothing, an empty name is refused.
// Cancelling while editing (Escape in the box) puts the name back as it was and sends nothing.
class NamedProfileState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates its card and tiles")
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
    // The most characters the box takes now: the limit, or the length of a longer name given elsewhere.
    Q_PROPERTY(int nameCapacity READ nameCapacity NOTIFY nameTextChanged)
    Q_PROPERTY(card_edit_status::CardEditStatus editStatus READ editStatus NOTIFY editStatusChanged)

public:
    static constexpr int nameLimit = 20;

    NamedProfileState(App& app, const QString& name, QObject* parent = nullptr);

    const QString& nameText() const { return m_nameText; }
    void setNameText(const QString& text);
    int maxNameLength() const { return nameLimit; }
    int nameCapacity() const;
    CardEditStatus editStatus() const { return m_editStatus; }
    // Ends the editing without a rename, the name as it was before; nothing outside editing.
    Q_INVOKABLE void cancelRename();

signals:
    void nameTextChanged();
    void editStatusChanged();

protected:
    // One press of the rename button; `renameAtService` renames the profile (true on success).
    QCoro::Task<> pressRenameStep(std::function<QCoro::Task<bool>(QString)> renameAtService);
    // The question before an action: `setBusy(true)` while it is open (so that the button cannot be
    // pressed again); true when confirmed while still shown, otherwise `setBusy(false)` and false. The
    // confirming button is "Confirm", or `actionName` when given.
    QCoro::Task<bool> confirmAction(QString question, std::function<void(bool)> setBusy,
                                    QString actionName = {});
    // The end of an action, only while still shown: `message` (unless empty) as the error dialog, then
    // `done` (the busy state off, the reload).
    QCoro::Task<> finishAction(QString message, std::function<void()> done);

private:
    void setEditStatus(CardEditStatus status);

    QString m_nameText;
    QString m_nameBeforeEditing;
    CardEditStatus m_editStatus = CardEditStatus::Def;
};
