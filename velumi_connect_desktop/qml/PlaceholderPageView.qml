import QtQuick
import QtQuick.Layouts
import Velumi.App

// A page of the main window whose own view is not built yet: only its header.
Item {
    id: view

    required property PlaceholderPage state

    PageHeader {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: [qsTr("Home"), qsTr("My Account"), qsTr("Settings")][view.state.index]
    }
}
