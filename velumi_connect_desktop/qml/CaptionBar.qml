import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The caption bar of the login screen and the main window: the version text in an area that moves the
// window, the "Dark mode" toggle and the caption buttons.
Item {
    id: bar

    required property App app

    implicitHeight: 50

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: dragArea
            objectName: "captionDragArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            DragHandler {
                target: null
                onActiveChanged: if (active) bar.app.windowManager.startSystemMove()
            }
            TapHandler {
                onDoubleTapped: bar.app.windowManager.maximizeOrRestore()
            }

            Label {
                objectName: "versionText"
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: bar.app.versionText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Switch {
            id: darkMode
            objectName: "darkModeToggle"
            text: qsTr("Dark mode")
            checked: bar.app.darkTheme
            Accessible.name: text
            onToggled: {
                bar.app.setDarkMode(checked)
                checked = Qt.binding(() => bar.app.darkTheme)
            }
        }

        Item { implicitWidth: 8 }

        WindowButtons {
            windowManager: bar.app.windowManager
            Layout.alignment: Qt.AlignTop
        }
    }
}
