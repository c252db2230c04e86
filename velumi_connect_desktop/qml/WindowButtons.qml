import QtQuick
import Velumi.App

// The caption buttons: minimise, maximise (restore while maximised) and close. Close only asks the
// window to close; with prevent-close on, the screens' close handlers decide.
Row {
    id: buttons

    required property WindowManager windowManager

    width: 138
    height: 50

    CaptionButton {
        objectName: "minimizeButton"
        text: qsTr("Minimize")
        icon.source: "qrc:/assets/img/icon_chrome_minimize.svg"
        onClicked: buttons.windowManager.minimize()
    }
    CaptionButton {
        objectName: "maximizeButton"
        text: buttons.windowManager.maximized ? qsTr("Restore") : qsTr("Maximize")
        icon.source: buttons.windowManager.maximized ? "qrc:/assets/img/icon_chrome_restore.svg"
                                                     : "qrc:/assets/img/icon_chrome_maximize.svg"
        onClicked: buttons.windowManager.maximizeOrRestore()
    }
    CaptionButton {
        objectName: "closeButton"
        text: qsTr("Close")
        destructive: true
        icon.source: "qrc:/assets/img/icon_chrome_close.svg"
        onClicked: buttons.windowManager.close()
    }
}
