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

    // The labels are translated where they are shown: a model made anew for another language would
    // make the repeaters below rebuild every item (and drop the keyboard focus on it).
    readonly property var items: [
        { index: 0, label: QT_TR_NOOP("Home"), icon: "qrc:/assets/img/icon_home.svg", footer: false },
        { index: 1, label: QT_TR_NOOP("My Account"), icon: "qrc:/assets/img/icon_account.svg", footer: false },
        { index: 2, label: QT_TR_NOOP("Settings"), icon: "qrc:/assets/img/icon_settings.svg", footer: true }
    ]
    readonly property var topItems: items.filter(entry => !entry.footer)
    readonly property var footerItems: items.filter(entry => entry.footer)

    // Gives the keyboard focus to the item of the selected page in the pane (or the open overlay).
    function focusSelected() {
        if (overlay.opened && overlayList.item) {
            overlayList.item.focusItem(selectedIndex)
        } else if (mode === MainPage.Minimal) {
            menuButton.forceActiveFocus(Qt.TabFocusReason)
        } else {
            paneList.focusItem(selectedIndex)
        }
    }

    implicitWidth: mode === MainPage.Open ? 280 : 48

    // One item of a list below, for one entry of `items`.
    component PaneEntry: NavigationPaneItem {
        required property var modelData
        required property Item owner
        readonly property int paneIndex: modelData.index
        objectName: "paneItem" + modelData.index
        Layout.fillWidth: true
        visible: owner.showItems
        compact: owner.compact
        text: qsTr(modelData.label)
        icon.source: modelData.icon
        selected: pane.selectedIndex === modelData.index
        onClicked: owner.chosen(modelData.index)
        Keys.onUpPressed: owner.moveFocus(this, -1)
        Keys.onDownPressed: owner.moveFocus(this, 1)
        Keys.onTabPressed: event => {
            if (owner.trapsFocus) owner.moveFocus(this, 1)
            else event.accepted = false
        }
        Keys.onBacktabPressed: event => {
            if (owner.trapsFocus) owner.moveFocus(this, -1)
            else event.accepted = false
        }
    }

    component ItemRepeater: Repeater {
        function itemsShown() {
            const shown = []
            for (let i = 0; i < count; ++i) {
                shown.push(itemAt(i))
            }
            return shown
        }
    }

    component ItemList: ColumnLayout {
        id: list
        property bool compact: false
        property bool showItems: true
        // In the overlay, Tab and Shift+Tab go round the items instead of leaving them.
        property bool trapsFocus: false
        signal chosen(int index)
        spacing: 2

        // The items in their order on screen; Up and Down move the focus among them.
        function itemsInOrder() {
            return [...topRepeater.itemsShown(), ...footerRepeater.itemsShown()]
        }
        function focusItem(index) {
            const shown = itemsInOrder()
            const item = shown.find(entry => entry.paneIndex === index) || shown[0]
            if (item) {
                item.forceActiveFocus(Qt.TabFocusReason)
            }
        }
        function moveFocus(from, step) {
            const shown = itemsInOrder()
            const at = shown.indexOf(from)
            if (at >= 0) {
                shown[(at + step + shown.length) % shown.length].forceActiveFocus(Qt.TabFocusReason)
            }
        }

        ItemRepeater {
            id: topRepeater
            model: pane.topItems
            PaneEntry { owner: list }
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
        ItemRepeater {
            id: footerRepeater
            model: pane.footerItems
            PaneEntry {
                owner: list
                Layout.bottomMargin: 8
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
        id: paneList
        anchors { fill: parent; topMargin: pane.mode === MainPage.Open ? 4 : menuButton.height + 4 }
        compact: pane.mode === MainPage.Compact
        showItems: pane.mode !== MainPage.Minimal
        onChosen: index => pane.itemSelected(index)
    }

    // The full pane over the page. It holds the keyboard focus while open (Tab and the arrow keys go
    // round its items), Escape closes it, and the focus goes back to the menu button. Its items exist
    // only while it is open: a layout left in the closed overlay was laid out again on a resize after
    // its items had been made anew (a language switch), with the old ones already gone, and crashed.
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
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        contentItem: Item {
            focus: true
            Loader {
                id: overlayList
                anchors { fill: parent; topMargin: 4 }
                active: overlay.visible
                focus: true
                sourceComponent: ItemList {
                    focus: true
                    trapsFocus: true
                    onChosen: index => {
                        pane.itemSelected(index)
                        overlay.close()
                    }
                }
                onLoaded: item.focusItem(pane.selectedIndex)
            }
        }

        onClosed: if (pane.mode !== MainPage.Open) menuButton.forceActiveFocus(Qt.TabFocusReason)
    }
}
