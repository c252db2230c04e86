import QtQuick
import QtQuick.Controls.Universal

// The emphasised button of a screen or dialog: filled with the accent colour (a lighter tint of it in
// the dark theme), its text white (black on the tint).
PlainButton {
    id: button

    highlighted: true

    contentItem: Label {
        text: button.text
        font: button.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
