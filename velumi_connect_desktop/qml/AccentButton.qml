import QtQuick
import QtQuick.Controls.Universal

// The emphasised button of a screen or dialog: filled with the accent colour, white text.
Button {
    id: button
    Accessible.onPressAction: if (enabled) clicked()

    highlighted: true
    Accessible.name: text

    contentItem: Label {
        text: button.text
        font: button.font
        color: button.enabled ? "white" : Qt.rgba(1, 1, 1, 0.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
