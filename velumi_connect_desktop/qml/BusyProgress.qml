import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal

// The indeterminate progress bar of a running action, with what the action is doing below it.
ColumnLayout {
    id: progress

    property string text

    spacing: 2

    ActivityBar {
        objectName: "busyProgress"
        Layout.fillWidth: true
        indeterminate: true
        Accessible.name: progress.text !== "" ? progress.text : qsTr("Working on the profile")
    }

    Label {
        objectName: "progressText"
        Layout.alignment: Qt.AlignHCenter
        visible: progress.text !== ""
        text: progress.text
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
