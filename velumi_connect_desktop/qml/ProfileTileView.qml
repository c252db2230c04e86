import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The tile of one of the user's other profiles: the name with its rename button, the expiry date, and
// the expander "More info" with the creation date, the serial number and "Revoke".
Rectangle {
    id: tile

    required property ProfileTile state
    // The tile's place among the tiles.
    property int tileIndex: -1
    property bool expanded: false
    readonly property bool renaming: state.editStatus !== CardEditStatus.Def

    function focusExpander(reason) {
        header.forceActiveFocus(reason)
    }
    readonly property bool dark: Universal.theme === Universal.Dark

    implicitHeight: Math.max(100, column.implicitHeight + 20)
    radius: 4
    color: dark ? "#2b2b2b" : "#fbfbfb"
    border.color: dark ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(0, 0, 0, 0.08)

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10; leftMargin: 12; rightMargin: 12 }
        spacing: 4

        ProfileNameRow {
            Layout.fillWidth: true
            Layout.maximumWidth: 400
            nameText: tile.state.nameText
            maxLength: tile.state.maxNameLength
            capacity: tile.state.nameCapacity
            editStatus: tile.state.editStatus
            onEdited: text => tile.state.nameText = text
            onRenamePressed: tile.state.pressRename()
            onRenameCancelled: tile.state.cancelRename()
        }

        Label {
            objectName: "validUntil"
            text: qsTr("Valid until") + ": " + tile.state.validUntil
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The expander: its header opens and closes the content below it.
        ItemDelegate {
            id: header
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "moreInfo"
            Layout.fillWidth: true
            implicitHeight: 40
            text: qsTr("More info")
            // Reached with Tab (an item delegate is not by default); Space, Enter and Return open it.
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: { toggle(); toggled() }
            Keys.onEnterPressed: { toggle(); toggled() }
            checkable: true
            checked: tile.expanded
            onToggled: tile.expanded = checked
            leftPadding: 12
            background: ControlFrame {
                control: header
                radius: 4
                fill: header.hovered ? tile.Universal.baseLowColor : Qt.rgba(0.5, 0.5, 0.5, 0.08)
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("More info about %1").arg(tile.state.nameText)
            Accessible.checkable: true
            Accessible.checked: tile.expanded

            // A chevron that points down when closed and up when open.
            Item {
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                width: 12
                height: 12
                rotation: tile.expanded ? 180 : 0
                Accessible.ignored: true
                Repeater {
                    model: [45, -45]
                    Rectangle {
                        required property int modelData
                        x: modelData > 0 ? 0 : 4.5
                        y: 5
                        width: 7.5
                        height: 1.5
                        radius: 0.75
                        rotation: modelData
                        color: tile.Universal.foreground
                    }
                }
            }
        }

        Item {
            objectName: "moreInfoContent"
            Layout.fillWidth: true
            Layout.preferredHeight: 81
            visible: tile.expanded

            ColumnLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                spacing: 2

                Label {
                    objectName: "createdOn"
                    text: qsTr("Created on") + ": " + tile.state.createdOn
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                RowLayout {
                    spacing: 0
                    Label {
                        id: serialLabel
                        text: qsTr("Serialnumber") + ": "
                        Accessible.ignored: true
                    }
                    TextEdit {
                        objectName: "serialNumber"
                        Layout.fillWidth: true
                        text: tile.state.serial
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        font: serialLabel.font
                        color: tile.Universal.foreground
                        selectionColor: tile.Universal.accent
                        selectedTextColor: "white"
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Serialnumber")
                        Accessible.description: text
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    PlainButton {
                        objectName: "revokeButton"
                        anchors.centerIn: parent
                        visible: tile.state.revokeStatus === CardRevokeStatus.Def
                        text: qsTr("Revoke")
                        Accessible.name: qsTr("Revoke %1").arg(tile.state.nameText)
                        onClicked: tile.state.pressRevoke()
                    }

                    ActivityBar {
                        objectName: "revokeProgress"
                        anchors.centerIn: parent
                        width: Math.min(parent.width, 300)
                        indeterminate: true
                        visible: tile.state.revokeStatus !== CardRevokeStatus.Def
                        Accessible.name: qsTr("Revoking the profile")
                    }
                }
            }
        }
    }
}
