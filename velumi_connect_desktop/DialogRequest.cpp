/*
 * Passes on the first answer to a dialog and drops later ones, turning an index outside the
 * buttons into dismissed.
 */
#include "velumi_connect_desktop/DialogRequest.h"

DialogRequest::DialogRequest(Content content, QObject* parent)
    : QObject(parent)
    , m_content(std::move(content)) {}

void DialogRequest::answer(int button) {
    if (m_answered) {
        return;
    }
    // Set before the signal, so that a listener calling answer() again changes nothing.
    m_answered = true;
    emit answered(button >= 0 && button < m_content.buttons.size() ? button : dismissed);
}

bool DialogRequest::press(const QString& buttonText) {
    const auto index = m_content.buttons.indexOf(buttonText);
    if (index < 0) {
        return false;
    }
    answer(static_cast<int>(index));
    return true;
}
