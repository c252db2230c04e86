import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Universal

// The window's push button: the style's button with a frame that shows its extent at 3:1 in either
// theme (ControlFrame); `highlighted` fills it with the accent colour (AccentButton).
Button {
    id: button
    Accessible.onPressAction: if (enabled) clicked()

    // The colour of the text and icon on the button's fill.
    readonly property color textColor: !enabled ? Color.transparent(Universal.foreground, 0.2)
                                       : highlighted ? frame.textOnAccent : Universal.foreground

    Accessible.name: text
    icon.color: textColor
    // Whole pixels, so that the buttons of a row stand at whole pixels and their frames are sharp.
    implicitWidth: Math.ceil(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                      implicitContentWidth + leftPadding + rightPadding))

    contentItem: IconLabel {
        spacing: button.spacing
        mirrored: button.mirrored
        display: button.display
        icon: button.icon
        text: button.text
        font: button.font
        color: button.textColor
    }

    background: ControlFrame {
        id: frame
        control: button
        accent: button.highlighted
    }
}
