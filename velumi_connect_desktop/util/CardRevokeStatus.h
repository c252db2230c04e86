#pragma once

#include <QString>

// The state of revoking a profile from its tile.
enum class CardRevokeStatus {
    def,     // the "Revoke" button is shown
    loading, // a revocation is being confirmed or running; a progress bar is shown instead
};

// The member's name: "def", "loading".
QString memberName(CardRevokeStatus status);
// "CardRevokeStatus." followed by the member's name.
QString toString(CardRevokeStatus status);
