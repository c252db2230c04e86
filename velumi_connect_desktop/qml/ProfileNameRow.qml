import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal

// The name box of a profile with its rename button, as the device profile card and the profile tiles
// show it: one line of at most maxLength characters, editable only while editStatus is "editing"; the
// button shows a pencil ("def"), a check mark ("editing"), or a small progress ring in its place
// ("loading").
RowLayout {
    id: row

    property string nameText
    property int maxLength: 20
    property string editStatus: "def"

    signal edited(string text)
    signal renamePressed()

    spacing: 8

    TextField {
        id: nameBox
        objectName: "nameBox"
        Layout.fillWidth: true
        text: row.nameText
        maximumLength: row.maxLength
        enabled: row.editStatus === "editing"
        selectByMouse: true
        Accessible.name: qsTr("Profile name")
        onTextEdited: row.edited(text)
        onAccepted: if (row.editStatus === "editing") row.renamePressed()
        onEnabledChanged: if (enabled) forceActiveFocus()
    }

    Item {
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "renameButton"
            anchors.fill: parent
            visible: row.editStatus !== "loading"
            icon.source: row.editStatus === "editing" ? "qrc:/assets/img/icon_accept.svg"
                                                      : "qrc:/assets/img/icon_edit.svg"
            icon.width: 18
            icon.height: 18
            Accessible.name: row.editStatus === "editing" ? qsTr("Save the name") : qsTr("Rename")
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
            visible: row.editStatus === "loading"
            running: visible
            Accessible.name: qsTr("Renaming")
        }
    }
}
