import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The navigation pane of the main window: "Home" and "My Account" at the top, a separator and
// "Settings" at the bottom. Its form (MainPage.PaneDisplayMode) follows the window's width: Open shows
// icons and labels, Compact only icons, Minimal only a menu button; in the narrower forms the menu
// button opens the full pane over the page.
Item {
    id: pane

    required property int mode
    required property int selectedIndex
    signal itemSelected(int index)

    readonly property var items: [
        { index: 0, label: qsTr("Home"), icon: "qrc:/assets/img/icon_home.svg", footer: false },
        { index: 1, label: qsTr("My Account"), icon: "qrc:/assets/img/icon_account.svg", footer: false },
        { index: 2, label: qsTr("Settings"), icon: "qrc:/assets/img/icon_settings.svg", footer: true }
    ]

    implicitWidth: mode === MainPage.Open ? 280 : 48

    component ItemList: ColumnLayout {
        id: list
        property bool compact: false
        property bool showItems: true
        signal chosen(int index)
        spacing: 2

        Repeater {
            model: pane.items.filter(entry => !entry.footer)
            NavigationPaneItem {
                required property var modelData
                objectName: "paneItem" + modelData.index
                Layout.fillWidth: true
                visible: list.showItems
                compact: list.compact
                text: modelData.label
                icon.source: modelData.icon
                selected: pane.selectedIndex === modelData.index
                onClicked: list.chosen(modelData.index)
            }
        }
        Item { Layout.fillHeight: true }
        Rectangle {
            objectName: "paneSeparator"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitHeight: 1
            visible: list.showItems
            color: list.Universal.baseLowColor
        }
        Repeater {
            model: pane.items.filter(entry => entry.footer)
            NavigationPaneItem {
                required property var modelData
                objectName: "paneItem" + modelData.index
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                visible: list.showItems
                compact: list.compact
                text: modelData.label
                icon.source: modelData.icon
                selected: pane.selectedIndex === modelData.index
                onClicked: list.chosen(modelData.index)
            }
        }
    }

    ToolButton {
        id: menuButton
        Accessible.onPressAction: if (enabled) clicked()
        objectName: "paneMenuButton"
        anchors { left: parent.left; top: parent.top }
        width: 48
        height: 40
        visible: pane.mode !== MainPage.Open
        icon.source: "qrc:/assets/img/icon_menu.svg"
        icon.width: 20
        icon.height: 20
        display: AbstractButton.IconOnly
        text: qsTr("Open navigation")
        Accessible.name: text
        onClicked: overlay.open()
    }

    ItemList {
        anchors { fill: parent; topMargin: pane.mode === MainPage.Open ? 4 : menuButton.height + 4 }
        compact: pane.mode === MainPage.Compact
        showItems: pane.mode !== MainPage.Minimal
        onChosen: index => pane.itemSelected(index)
    }

    Popup {
        id: overlay
        objectName: "paneOverlay"
        parent: pane
        x: 0
        y: 0
        width: 280
        height: pane.height
        padding: 0
        modal: true
        dim: false

        ItemList {
            anchors { fill: parent; topMargin: 4 }
            onChosen: index => {
                pane.itemSelected(index)
                overlay.close()
            }
        }
    }
}
