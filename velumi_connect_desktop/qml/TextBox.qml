import QtQuick
import QtQuick.Controls.Universal

// The window's one-line text field: the style's field, but it keeps the window's theme while focused
// (the style turns a focused field light, which under the window's own dark background left dark text
// on a dark field) and draws a ControlFrame, 2 px as the style's, in the accent colour (its lighter
// tint in the dark theme) while it has the focus.
TextField {
    id: field

    Universal.theme: undefined
    color: enabled ? Universal.foreground : Universal.chromeDisabledLowColor
    selectedTextColor: "white"

    background: ControlFrame {
        control: field
        implicitWidth: 60
        implicitHeight: 28
        frameWidth: 2
        fill: field.Universal.background
        showsFocus: true
    }
}
