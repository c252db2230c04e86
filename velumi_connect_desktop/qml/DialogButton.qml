import QtQuick
import QtQuick.Controls.Universal

// A button of a dialog: accent-filled with white text when it is the emphasised one, plain otherwise.
Button {
    id: button
    Accessible.onPressAction: if (enabled) clicked()

    property bool emphasized: false

    highlighted: emphasized
    Accessible.name: text

    contentItem: Label {
        text: button.text
        font: button.font
        color: button.emphasized ? "white" : button.Universal.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
