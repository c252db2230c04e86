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

    // The desktop's usual keys: F5 and Ctrl+R load the page again (the pages with a refresh button),
    // Ctrl or Alt with 1, 2, 3 open Home, My Account, Settings. Not while a dialog waits for its answer.
    readonly property bool shortcutsEnabled: view.state.app.dialogs.open.length === 0
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: view.shortcutsEnabled
        onActivated: if (view.state.page && typeof view.state.page.refresh === "function") view.state.page.refresh()
    }
    Repeater {
        model: 3
        Item {
            required property int index
            Shortcut {
                sequences: ["Ctrl+" + (index + 1), "Alt+" + (index + 1)]
                enabled: view.shortcutsEnabled
                onActivated: view.state.selectedIndex = index
            }
        }
    }

    Component.onCompleted: showPage()
}
