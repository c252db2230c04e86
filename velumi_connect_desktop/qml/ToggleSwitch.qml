import QtQuick
import QtQuick.Controls.Universal

// The window's on/off switch: the style's switch whose track stands out at 3:1 in either theme (a
// ControlFrame with a 2 px frame, filled with the accent colour when on, a lighter tint of it in the
// dark theme) and whose knob stands out from the track (dark on the tint).
Switch {
    id: control

    indicator: Item {
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 44
        implicitHeight: 20

        ControlFrame {
            id: track
            anchors.fill: parent
            control: control
            accent: control.checked
            fill: "transparent"
            frameWidth: 2
            radius: height / 2
        }

        Rectangle {
            width: 10
            height: 10
            radius: 5
            x: Math.max(5, Math.min(parent.width - width - 5, control.visualPosition * parent.width - width / 2))
            y: (parent.height - height) / 2
            color: !control.enabled ? control.Universal.baseLowColor
                 : control.checked ? track.textOnAccent : control.Universal.baseMediumHighColor

            Behavior on x {
                enabled: !control.pressed
                SmoothedAnimation { velocity: 200 }
            }
        }
    }
}
