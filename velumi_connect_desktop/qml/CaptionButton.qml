import QtQuick
import QtQuick.Controls.Universal

// One caption button: a glyph on a transparent background, tinted by the theme, highlighted on hover.
Button {
    id: button
    Accessible.onPressAction: if (enabled) clicked()

    property bool destructive: false

    implicitWidth: 46
    implicitHeight: 50
    flat: true
    hoverEnabled: true
    // Reached with Tab, not taken by a click (a click on a caption button leaves the focus where it is).
    focusPolicy: Qt.TabFocus
    display: AbstractButton.IconOnly
    icon.width: 16
    icon.height: 16
    icon.color: destructive && hovered ? "white" : Universal.foreground
    Accessible.name: text

    background: Rectangle {
        color: button.destructive && button.hovered ? "#c42b1c"
             : button.pressed ? button.Universal.baseMediumLowColor
             : button.hovered ? button.Universal.baseLowColor : "transparent"
    }
}
