import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The name box of a profile with its rename button, as the device profile card and the profile tiles
// show it: one line of at most maxLength characters, editable only while editStatus is Editing; the
// button shows a pencil (Def), a check mark (Editing), or a small progress ring in its place
// (Loading).
RowLayout {
    id: row

    property string nameText
    property int maxLength: 20
    property int editStatus: CardEditStatus.Def

    signal edited(string text)
    signal renamePressed()

    spacing: 8

    TextField {
        id: nameBox
        objectName: "nameBox"
        Layout.fillWidth: true
        text: row.nameText
        maximumLength: row.maxLength
        enabled: row.editStatus === CardEditStatus.Editing
        selectByMouse: true
        Accessible.name: qsTr("Profile name")
        onTextEdited: row.edited(text)
        onAccepted: if (row.editStatus === CardEditStatus.Editing) row.renamePressed()
        onEnabledChanged: if (enabled) forceActiveFocus()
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
