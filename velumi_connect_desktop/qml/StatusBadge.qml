import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal

// A status badge: a rounded pill in the badge colour with a white icon and a white text. icon is one of
// "status" (a check mark), "error" (a cross), "warning" (an exclamation mark) or "info" (an i).
Rectangle {
    id: badge

    property string icon: "status"
    property string text
    // Wider texts wrap (a narrow window, a long translation).
    property real maximumWidth: 100000

    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(28, row.implicitHeight + 8)
    width: Math.min(implicitWidth, maximumWidth)
    radius: Math.min(height / 2, 14)
    color: "#107c10"
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Rectangle {
            objectName: "statusBadgeIcon"
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: "transparent"
            border.color: "white"
            border.width: 1.5
            Label {
                anchors.centerIn: parent
                text: ({ "status": "\u2713", "error": "\u2715", "warning": "!", "info": "i" })[badge.icon] || ""
                font.pixelSize: 10
                font.bold: true
                color: "white"
                Accessible.ignored: true
            }
        }

        Label {
            objectName: "statusBadgeText"
            Layout.maximumWidth: Math.max(40, badge.maximumWidth - 42)
            wrapMode: Text.Wrap
            text: badge.text
            color: "white"
            Accessible.ignored: true
        }
    }
}
