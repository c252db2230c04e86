import QtQuick
import QtQuick.Controls.Universal

// The floor of bench/app/startup-bench: the kinds of controls the login screen cannot do without
// (Label, Button, ProgressBar, Switch, an Image), in the Universal style, and nothing else.
ApplicationWindow {
    width: 1024
    height: 720
    visible: true
    color: "#ffffff"

    Column {
        anchors.centerIn: parent
        spacing: 20

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "floor-logo.png"
            height: 360
            fillMode: Image.PreserveAspectFit
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Please authenticate to continue"
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            indeterminate: true
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Login"
        }
        Switch {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Dark mode"
        }
    }
}
