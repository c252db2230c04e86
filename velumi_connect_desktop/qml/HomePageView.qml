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

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        // The same in both languages.
        title: "Home"

        ToolButton {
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
                model: view.state.tiles
                ProfileTileView {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    state: modelData
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
