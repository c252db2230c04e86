import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The page "Home": the header with its refresh button, and below it, bound to the latest load, the
// placeholder, an info bar about a failed load, or the device profile card with the tiles of the
// user's other profiles.
Item {
    id: view

    required property HomePage state

    // Where the focus goes when the control that held it in a tile goes away: a revocation hides the
    // tile's Revoke (so its question's dialog has nothing to give the focus back to) and the reload
    // after it makes the tiles anew. Rather than fall to the page, the focus goes to the expander of
    // the tile now at the place of the one that held it (the next one; while the revocation runs, its
    // own), else of the last tile, else to Refresh; shown with the ring when it came by keyboard.
    // The same for the card (its actions change with its state, and each load makes it anew): the
    // focus goes to the card's first control, else to Refresh.
    readonly property int cardPlace: -2
    property int focusedTile: -1
    property int focusedTileReason: Qt.OtherFocusReason

    function inside(item, container) {
        for (let up = item; up; up = up.parent) {
            if (up === container) {
                return true
            }
        }
        return false
    }

    function contains(item) {
        return inside(item, view)
    }

    // No control has the focus: it went to the page's scroll area or to a scope around the page.
    function focusFell(item) {
        if (!item || item === scroll) {
            return true
        }
        for (let up = view.parent; up; up = up.parent) {
            if (up === item) {
                return true
            }
        }
        return false
    }

    function tileIndexOf(item) {
        for (let up = item; up && up !== view; up = up.parent) {
            if (up.tileIndex !== undefined) {
                return up.tileIndex
            }
        }
        return -1
    }

    function followFocus() {
        const item = view.Window.activeFocusItem
        if (item && item.activeFocusOnTab && contains(item)) {
            focusedTile = tileIndexOf(item)
            if (focusedTile < 0 && cards.count > 0 && inside(item, cards.itemAt(0))) {
                focusedTile = cardPlace
            }
            // The focus given back by a closing dialog came the way it came before.
            if (item.focusReason !== Qt.PopupFocusReason) {
                focusedTileReason = item.visualFocus === true
                    || [Qt.TabFocusReason, Qt.BacktabFocusReason, Qt.ShortcutFocusReason].includes(item.focusReason)
                    ? Qt.TabFocusReason : Qt.OtherFocusReason
            }
            return
        }
        if (focusedTile === -1 || !focusFell(item) || view.state.content === HomePage.Loading) {
            return
        }
        if (focusedTile === cardPlace) {
            const card = cards.count > 0 ? cards.itemAt(0) : null
            if (card && card.renaming) {
                return // the name row gives the focus back to its Rename button
            }
            if (!card || !card.focusFirstControl(focusedTileReason)) {
                focusedTile = -1
                refreshButton.forceActiveFocus(focusedTileReason)
            }
            return
        }
        const tile = tiles.count > 0 ? tiles.itemAt(Math.min(focusedTile, tiles.count - 1)) : null
        if (tile && tile.renaming) {
            // The name row gives the focus back to its Rename button once the name is saved.
            return
        }
        if (tile) {
            tile.focusExpander(focusedTileReason)
        } else {
            focusedTile = -1
            refreshButton.forceActiveFocus(focusedTileReason)
        }
    }

    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(view.followFocus) }
    }
    Connections {
        target: view.state
        function onContentChanged() { Qt.callLater(view.followFocus) }
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        // The same in both languages.
        title: "Home"

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "checkConnectionButton"
            text: qsTr("Check connection")
            Accessible.name: text
            onClicked: view.state.connectionCheck.start()
        }

        ToolButton {
            id: refreshButton
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "refreshButton"
            icon.source: "qrc:/assets/img/icon_refresh.svg"
            icon.width: 20
            icon.height: 20
            Accessible.name: qsTr("Refresh")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            ToolTip.delay: 500
            onClicked: view.state.refresh()
        }
    }

    ScrollView {
        id: scroll
        objectName: "homeContent"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: column
            x: 24
            width: scroll.availableWidth - 48
            spacing: 0

            // After a failed installation: the check is offered.
            InfoBar {
                objectName: "connectionCheckOffer"
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                visible: view.state.connectionCheck.offered
                severity: "warning"
                title: qsTr("The installation did not succeed")
                text: qsTr("The connection check can tell why.")
                actionText: qsTr("Check connection")
                onActionTriggered: view.state.connectionCheck.start()
            }

            // While the load runs.
            ColumnLayout {
                objectName: "placeholder"
                Layout.fillWidth: true
                visible: view.state.content === HomePage.Loading
                spacing: 0

                Skeleton {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 185
                }
                Label {
                    Layout.topMargin: 16
                    Layout.bottomMargin: 8
                    text: qsTr("Other velumi profiles")
                    font.pixelSize: 20
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Repeater {
                    model: 3
                    Skeleton {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 100
                        Layout.topMargin: 5
                        Layout.bottomMargin: 5
                    }
                }
            }

            // After a failed load: the info bar; above the card and tiles of an earlier load when the
            // service could not be reached.
            InfoBar {
                objectName: "loadFailure"
                Layout.fillWidth: true
                visible: view.state.content === HomePage.Failed || view.state.notRefreshed
                severity: view.state.infoSeverity === HomePage.Warning ? "warning" : "error"
                title: view.state.infoTitle
                text: view.state.infoText
                actionText: view.state.infoHasLogin ? qsTr("Login") : ""
                onActionTriggered: view.state.login()
            }

            Label {
                objectName: "notRefreshedNote"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                visible: view.state.notRefreshed
                wrapMode: Text.Wrap
                font.italic: true
                text: qsTr("Not refreshed: this is the last known state.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // After a successful load: the card, the heading and the tiles. The repeaters make new views
            // for the new state objects of every load.
            Repeater {
                id: cards
                model: view.state.card ? [view.state.card] : []
                ProfileCardView {
                    required property var modelData
                    Layout.fillWidth: true
                    state: modelData
                }
            }
            Label {
                objectName: "otherProfilesHeading"
                Layout.topMargin: 16
                Layout.bottomMargin: 8
                visible: view.state.content === HomePage.Loaded
                text: qsTr("Other velumi profiles")
                font.pixelSize: 20
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                id: tiles
                model: view.state.tiles
                ProfileTileView {
                    required property var modelData
                    required property int index
                    tileIndex: index
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    state: modelData
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    ConnectionCheckPanelView {
        panel: view.state.connectionCheck
    }
}
