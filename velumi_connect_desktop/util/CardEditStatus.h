#pragma once

#include <QString>

// The state of renaming a profile on the device profile card or a profile tile.
enum class CardEditStatus {
    def,     // the name is shown and cannot be edited
    editing, // the name box is editable
    loading, // a rename request is running
};

// The member's name: "def", "editing", "loading".
QString memberName(CardEditStatus status);
// "CardEditStatus." followed by the member's name.
QString toString(CardEditStatus status);
