import QtQuick
import QtQuick.Controls.Universal
import Velumi.App

// The main window: caption bar, navigation pane and the selected page.
Item {
    id: view

    required property MainPage state

    // The views of the pages, by pane index.
    readonly property var pageViews: [
        "HomePageView.qml",
        "AccountPageView.qml",
        "SettingsPageView.qml"
    ]

    function showPage() {
        if (state.page) {
            page.setSource(Qt.resolvedUrl(pageViews[state.selectedIndex]), { "state": state.page })
        } else {
            page.source = ""
        }
    }

    CaptionBar {
        id: caption
        app: view.state.app
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }

    NavigationPane {
        id: pane
        objectName: "navigationPane"
        anchors { left: parent.left; top: caption.bottom; bottom: parent.bottom }
        width: implicitWidth
        mode: view.state.paneDisplayMode(view.width)
        selectedIndex: view.state.selectedIndex
        onItemSelected: index => view.state.selectedIndex = index
    }

    Loader {
        id: page
        objectName: "page"
        anchors { left: pane.right; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        clip: true
    }

    Connections {
        target: view.state
        function onPageChanged() { view.showPage() }
    }

    Component.onCompleted: showPage()
}
