import QtQuick
import QtQuick.Controls.Universal
import Velumi.App

// The caption bar of the login screen and the main window: the version text in an area that moves the
// window, the "Dark mode" toggle and the caption buttons. Anchors rather than a layout: the login screen
// is the first thing drawn, and Qt Quick Layouts would be loaded for it alone.
Item {
    id: bar

    required property App app

    implicitHeight: 50

    Item {
        id: dragArea
        objectName: "captionDragArea"
        anchors { left: parent.left; right: darkMode.left; top: parent.top; bottom: parent.bottom }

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
            // In a window narrower than its minimum the text gives way to the toggle.
            width: Math.min(implicitWidth, Math.max(0, parent.width - 24))
            elide: Text.ElideRight
            text: bar.app.versionText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    ToggleSwitch {
        id: darkMode
        objectName: "darkModeToggle"
        anchors { right: buttons.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: qsTr("Dark mode")
        checked: bar.app.darkTheme
        Accessible.name: text
        onToggled: {
            bar.app.setDarkMode(checked)
            checked = Qt.binding(() => bar.app.darkTheme)
        }
    }

    WindowButtons {
        id: buttons
        anchors { right: parent.right; top: parent.top }
        windowManager: bar.app.windowManager
    }
}
