#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of renaming a profile on the device profile card or a profile tile. QML sees the values as
// CardEditStatus.Def, ...
namespace card_edit_status {
Q_NAMESPACE
QML_NAMED_ELEMENT(CardEditStatus)

enum class CardEditStatus {
    Def,     // the name is shown and cannot be edited
    Editing, // the name box is editable
    Loading, // a rename request is running
};
Q_ENUM_NS(CardEditStatus)

} // namespace card_edit_status

using card_edit_status::CardEditStatus;
