import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The card of this device's profile: with no profile a red badge and "Install new profile"; otherwise
// the name with its rename button, the state badge, the dates, the serial number and the actions.
Rectangle {
    id: card

    required property ProfileCard state
    readonly property bool hasProfile: state.profileStatus !== ProfileStatus.None
    readonly property bool dark: Universal.theme === Universal.Dark
    readonly property bool reinstallFirst: state.profileStatus === ProfileStatus.Valid
                                           && state.installation === ProfileCard.NotSetUp
    readonly property bool renaming: state.editStatus !== CardEditStatus.Def

    // Gives the focus to the card's first control in the Tab order; false when it has none.
    function focusFirstControl(reason) {
        const first = card.nextItemInFocusChain(true)
        for (let up = first; up; up = up.parent) {
            if (up === card) {
                first.forceActiveFocus(reason)
                return true
            }
        }
        return false
    }

    // Taller with the clock's message, and when a narrow window puts the actions on two lines.
    implicitHeight: hasProfile ? Math.max(state.clockBehind ? 230 : 188, profileLines.implicitHeight + 16) : 180
    radius: 4
    color: dark ? "#2b2b2b" : "#fbfbfb"
    border.color: dark ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(0, 0, 0, 0.08)

    // State "none".
    ColumnLayout {
        anchors { fill: parent; margins: 12 }
        visible: !card.hasProfile
        spacing: 8

        StatusBadge {
            objectName: "profileStatusBadge"
            // The error red of the other badges' palette: white text on it reads at 5.7:1.
            color: "#c42b1c"
            icon: "error"
            text: qsTr("No profile installed")
        }

        Item { Layout.fillHeight: true }

        AccentButton {
            objectName: "installButton"
            visible: !card.state.isBusy
            text: qsTr("Install new profile")
            onClicked: card.state.pressInstallNewProfile()
        }

        BusyProgress {
            Layout.fillWidth: true
            visible: card.state.isBusy
            text: card.state.progressText
        }
    }

    // States "valid" and "invalid".
    ColumnLayout {
        id: profileLines
        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 8; bottomMargin: 8 }
        visible: card.hasProfile
        spacing: 2

        ProfileNameRow {
            Layout.fillWidth: true
            Layout.maximumWidth: 400
            nameText: card.state.nameText
            maxLength: card.state.maxNameLength
            capacity: card.state.nameCapacity
            editStatus: card.state.editStatus
            onEdited: text => card.state.nameText = text
            onRenamePressed: card.state.pressRename()
            onRenameCancelled: card.state.cancelRename()
        }

        // The badges side by side; in a narrow window one under the other, a long text on two lines.
        Flow {
            id: badges
            Layout.fillWidth: true
            spacing: 8

            StatusBadge {
                objectName: "profileStatusBadge"
                maximumWidth: badges.width
                readonly property bool valid: card.state.profileStatus === ProfileStatus.Valid
                readonly property bool notSetUp: valid && card.state.installation === ProfileCard.NotSetUp
                readonly property bool usable: valid && !notSetUp && !card.state.clockBehind
                color: usable ? "#ff107c10" : "#ffa80000"
                icon: usable ? "status" : "error"
                text: !valid ? qsTr("Expired/Revoked")
                             : card.state.clockBehind ? qsTr("Not valid yet")
                             : notSetUp ? qsTr("Not set up on this computer") : qsTr("Valid")
            }

            // Amber while the profile runs out within 30 days; "Request new" below renews it.
            StatusBadge {
                objectName: "expiryBadge"
                maximumWidth: badges.width
                visible: card.state.expiryBadge !== ""
                color: "#ffb35c00"
                icon: "warning"
                text: card.state.expiryBadge
            }
        }

        // The computer's clock lies before the certificate's start.
        Label {
            objectName: "clockMessage"
            Layout.fillWidth: true
            visible: card.state.clockBehind
            text: card.state.clockMessage
            wrapMode: Text.Wrap
            // The error red of the info bars: 4.5:1 and more on the card in either theme.
            color: card.dark ? "#ff99a4" : "#c42b1c"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Label {
            objectName: "createdOn"
            text: qsTr("Created on") + ": " + card.state.createdOn
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Label {
            objectName: "validUntil"
            text: qsTr("Valid until") + ": " + card.state.validUntil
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
                text: card.state.serial
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.NoWrap
                font: serialLabel.font
                color: card.Universal.foreground
                selectionColor: card.Universal.accent
                selectedTextColor: "white"
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Serialnumber")
                Accessible.description: text
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: actions.implicitHeight

            // A row with Revoke at its right end; where the row is too narrow, the buttons wrap.
            Flow {
                id: actions
                width: parent.width
                visible: !card.state.isBusy
                spacing: 8

                // Not set up on this computer: "Reinstall" comes first.
                PlainButton {
                    id: reinstallFirst
                    objectName: "reinstallFirstButton"
                    visible: card.reinstallFirst
                    text: qsTr("Reinstall")
                    Accessible.name: text
                    onClicked: card.state.pressReinstall()
                }
                PlainButton {
                    id: requestNew
                    objectName: "requestNewButton"
                    text: qsTr("Request new")
                    Accessible.name: text
                    onClicked: card.state.pressRequestNew()
                }
                PlainButton {
                    id: reinstall
                    objectName: "reinstallButton"
                    visible: !card.reinstallFirst
                    text: qsTr("Reinstall")
                    Accessible.name: text
                    onClicked: card.state.pressReinstall()
                }
                // Whole pixels: a frame at a fraction of a pixel would be drawn blurred.
                Item {
                    width: Math.floor(Math.max(0, actions.width - requestNew.width - revoke.width - 3 * actions.spacing
                                       - (card.reinstallFirst ? reinstallFirst.width : reinstall.width)))
                    height: 1
                }
                PlainButton {
                    id: revoke
                    objectName: "revokeButton"
                    text: qsTr("Revoke")
                    Accessible.name: qsTr("Revoke %1").arg(card.state.nameText)
                    onClicked: card.state.pressRevoke()
                }
            }

            BusyProgress {
                anchors.centerIn: parent
                width: Math.min(parent.width, 300)
                visible: card.state.isBusy
                text: card.state.progressText
            }
        }
    }
}
