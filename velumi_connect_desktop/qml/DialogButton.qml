import QtQuick

// A button of a dialog: accent-filled when it is the emphasised one (AccentButton), plain otherwise.
AccentButton {
    property bool emphasized: false

    highlighted: emphasized
}
