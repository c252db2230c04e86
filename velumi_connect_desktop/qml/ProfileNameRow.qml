import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The name box of a profile with its rename button, as the device profile card and the profile tiles
// show it: one line, editable only while editStatus is Editing, where typing stops at maxLength
// characters (a longer name given elsewhere stays whole: capacity) and a counter shows how many are
// used; outside editing a name too wide for the box is elided, the full name in its tooltip and
// accessible name. The button shows a pencil (Def), a check mark (Editing), or a small progress ring
// in its place (Loading).
RowLayout {
    id: row

    property string nameText
    property int maxLength: 20
    property int capacity: maxLength
    readonly property bool editing: editStatus === CardEditStatus.Editing
    property int editStatus: CardEditStatus.Def

    signal edited(string text)
    signal renamePressed()

    spacing: 8

    TextField {
        id: nameBox
        objectName: "nameBox"
        Layout.fillWidth: true
        text: row.editing ? row.nameText : elided.elidedText
        maximumLength: Math.max(row.capacity, text.length)
        enabled: row.editing
        selectByMouse: true
        Accessible.name: qsTr("Profile name")
        Accessible.description: row.nameText
        ToolTip.visible: hovered && !row.editing && elided.elidedText !== row.nameText
        ToolTip.text: row.nameText
        ToolTip.delay: 500

        TextMetrics {
            id: elided
            font: nameBox.font
            text: row.nameText
            elide: Text.ElideRight
            elideWidth: Math.max(0, nameBox.width - nameBox.leftPadding - nameBox.rightPadding)
        }
        onTextEdited: row.edited(text)
        onAccepted: if (row.editStatus === CardEditStatus.Editing) row.renamePressed()
        onEnabledChanged: if (enabled) forceActiveFocus()
    }

    // How many characters are used while typing: keys past the limit do nothing, and this says why.
    Label {
        objectName: "nameCounter"
        visible: row.editing
        text: row.nameText.length + "/" + row.maxLength
        color: row.nameText.length >= row.maxLength ? "#ffa80000" : palette.placeholderText
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("%1 of %2 characters").arg(row.nameText.length).arg(row.maxLength)
    }

    Item {
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "renameButton"
            anchors.fill: parent
            visible: row.editStatus !== CardEditStatus.Loading
            icon.source: row.editStatus === CardEditStatus.Editing ? "qrc:/assets/img/icon_accept.svg"
                                                      : "qrc:/assets/img/icon_edit.svg"
            icon.width: 18
            icon.height: 18
            Accessible.name: row.editStatus === CardEditStatus.Editing ? qsTr("Save the name") : qsTr("Rename")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            ToolTip.delay: 500
            onClicked: row.renamePressed()
        }

        BusyIndicator {
            objectName: "renameProgress"
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: row.editStatus === CardEditStatus.Loading
            running: visible
            Accessible.name: qsTr("Renaming")
        }
    }
}
