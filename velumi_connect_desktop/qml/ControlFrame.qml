import QtQuick
import QtQuick.Controls.Universal

// The background of the window's push buttons, drop-downs, switches and expanders: a fill with a frame
// that stands out at 3:1 or more from whatever lies behind it (page, card, dialog, info bar) in either
// theme, so that the control's extent shows. With `accent` the fill is the accent colour (on dark
// backgrounds a lighter tint of it, as the focus ring, with dark text on it: `textOnAccent`) and is
// its own frame. A disabled control keeps the style's faint look (no contrast is asked of inactive
// ones).
Rectangle {
    id: frame

    // A control, or a text field (which is not one).
    required property Item control
    property bool accent: false
    // The fill when not accented: the style's button grey unless the control asks for another.
    property color fill: control.Universal.baseLowColor
    property int frameWidth: 1
    // A text field's frame takes the accent colour while the field has the focus.
    property bool showsFocus: false

    readonly property bool dark: control.Universal.theme === Universal.Dark
    readonly property color accentFill: dark ? Qt.tint(control.Universal.accent, "#80ffffff")
                                             : control.Universal.accent
    readonly property color textOnAccent: dark ? "black" : "white"
    // A mid grey: 3.9:1 on white, 3.3:1 on the light error bar, 3.6:1 on the dark cards and dialogs,
    // 4.3:1 on the dark page.
    readonly property color edge: "#808080"

    implicitWidth: 32
    implicitHeight: 32
    radius: 2
    border.width: frameWidth
    color: !control.enabled ? control.Universal.baseLowColor
         : accent ? (control.down ? Qt.tint(accentFill, "#40000000") : accentFill)
         : control.down ? control.Universal.baseMediumLowColor : fill
    border.color: !control.enabled ? control.Universal.baseLowColor
                : accent ? color
                : showsFocus && control.activeFocus ? accentFill
                : control.hovered ? control.Universal.baseMediumColor : edge
}
