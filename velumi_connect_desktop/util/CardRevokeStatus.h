#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of revoking a profile from its tile. QML sees the values as CardRevokeStatus.Def, ...
namespace card_revoke_status {
Q_NAMESPACE
QML_NAMED_ELEMENT(CardRevokeStatus)

enum class CardRevokeStatus {
    Def,     // the "Revoke" button is shown
    Loading, // a revocation is being confirmed or running; a progress bar is shown instead
};
Q_ENUM_NS(CardRevokeStatus)

} // namespace card_revoke_status

using card_revoke_status::CardRevokeStatus;
