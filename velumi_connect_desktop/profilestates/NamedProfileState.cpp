/*
 * Holds the editable profile name and runs its rename as a small state machine, Def to Editing to
 * Loading and back to Def. It also supplies the opening question and the closing step that a
 * derived class puts around its own actions. The flows are coroutines that wait on dialogs or the
 * service, and a ShownGuard taken beforehand tells them afterwards whether this state may still be
 * changed.
 */
#include "velumi_connect_desktop/profilestates/NamedProfileState.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"

#include <algorithm>

NamedProfileState::NamedProfileState(App& app, const QString& name, QObject* parent)
    : ScreenState(app, parent)
    , m_nameText(name) {}

int NamedProfileState::nameCapacity() const {
    // The capacity shrinks with the text: a 25-character name cut to 23 can then hold 23, and from
    // 20 down the limit stays 20.
    return std::max<int>(nameLimit, static_cast<int>(m_nameText.size()));
}

void NamedProfileState::setNameText(const QString& text) {
    // A name longer than the limit (given on another device) may be shortened, never lengthened.
    const auto limited = text.left(nameCapacity());
    if (limited != m_nameText) {
        m_nameText = limited;
        emit nameTextChanged();
    }
}

void NamedProfileState::setEditStatus(CardEditStatus status) {
    if (status != m_editStatus) {
        m_editStatus = status;
        emit editStatusChanged();
    }
}

void NamedProfileState::cancelRename() {
    // While Loading, the name has already been handed to the service, so a cancel then must not
    // put the old text back.
    if (m_editStatus != CardEditStatus::Editing) {
        return;
    }
    if (m_nameText != m_nameBeforeEditing) {
        m_nameText = m_nameBeforeEditing;
        emit nameTextChanged();
    }
    setEditStatus(CardEditStatus::Def);
}

QCoro::Task<> NamedProfileState::pressRenameStep(std::function<QCoro::Task<bool>(QString)> renameAtService) {
    if (m_editStatus == CardEditStatus::Def) {
        // Both cancelRename() and the unchanged-name check below compare with this copy, so it is
        // taken before editing opens.
        m_nameBeforeEditing = m_nameText;
        setEditStatus(CardEditStatus::Editing);
        co_return;
    }
    // A press during Loading ends here, so one rename cannot start another.
    if (m_editStatus != CardEditStatus::Editing) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    if (m_nameText == m_nameBeforeEditing) {
        setEditStatus(CardEditStatus::Def);
        co_return;
    }
    if (m_nameText.trimmed().isEmpty()) {
        // The service would store "No Name" while the box showed nothing: the box stays open instead.
        auto dialog = dialogs->showErrorDialog(tr("Please enter a name for the profile."));
        co_await std::move(dialog);
        co_return;
    }
    setEditStatus(CardEditStatus::Loading);
    auto rename = renameAtService(m_nameText);
    const bool renamed = co_await std::move(rename);
    if (!shown) {
        co_return;
    }
    if (!renamed) {
        auto dialog =
            dialogs->showErrorDialog(tr("We couldn't rename the profle. Please check if you left the "
                                        "profile name empty or try again later"));
        co_await std::move(dialog);
    }
    if (shown) {
        setEditStatus(CardEditStatus::Def);
    }
}

QCoro::Task<bool> NamedProfileState::confirmAction(QString question, std::function<void(bool)> setBusy,
                                                   QString actionName) {
    const ShownGuard shown(this);
    setBusy(true);
    auto confirmation = actionName.isEmpty()
                            ? app()->dialogs()->askyesno(std::move(question))
                            : app()->dialogs()->askToProceed(std::move(question), actionName);
    const bool confirmed = co_await std::move(confirmation);
    // A hidden state gets no setBusy(false), since the callback may act on it.
    if (!shown) {
        co_return false;
    }
    // After a yes the busy state stays on; the caller's closing step has to end it.
    if (!confirmed) {
        setBusy(false);
    }
    co_return confirmed;
}

QCoro::Task<> NamedProfileState::finishAction(QString message, std::function<void()> done) {
    const ShownGuard shown(this);
    if (!shown) {
        co_return;
    }
    if (!message.isEmpty()) {
        auto dialog = app()->dialogs()->showErrorDialog(std::move(message));
        co_await std::move(dialog);
    }
    // Checked again because the state may have been hidden while the dialog was open.
    if (shown) {
        done();
    }
}
