import QtQuick
import Velumi.App

// Draws the open dialogs of the App, each modal and centred, the newest on top. The dialogs' views are
// loaded when the first dialog opens, so that they cost nothing before.
Item {
    id: host

    required property Dialogs dialogs
    property bool needed: false

    anchors.fill: parent

    Connections {
        target: host.dialogs
        function onOpenChanged() { host.needed = true }
    }

    // By URL, not by type: a type named here would be compiled with this file at start-up.
    Loader {
        anchors.fill: parent
        active: host.needed || host.dialogs.open.length > 0
        Component.onCompleted: setSource(Qt.resolvedUrl("DialogStack.qml"), { "dialogs": host.dialogs })
    }
}
