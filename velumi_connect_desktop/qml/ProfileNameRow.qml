import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The name of a profile with its rename button, as the device profile card and the profile tiles show
// it: the name as plain text (a name too wide is elided, the full name in its tooltip and accessible
// name), and while editStatus is Editing a one-line field in its place, where typing stops at maxLength
// characters (a longer name given elsewhere stays whole: capacity) and a counter shows how many are
// used. The button shows a pencil (Def), a check mark (Editing), or a small progress ring in its place
// (Loading); its accessible name carries the profile's name ("Rename Laptop"), so that the buttons of
// several profiles can be told apart. When the rename was started or saved from the keyboard, the focus
// comes back to the button once the name is saved. Escape in the box cancels the rename (the name as it
// was, nothing sent) and puts the focus back on the button.
RowLayout {
    id: row

    property string nameText
    property int maxLength: 20
    property int capacity: maxLength
    readonly property bool editing: editStatus === CardEditStatus.Editing
    property int editStatus: CardEditStatus.Def

    signal edited(string text)
    signal renamePressed()
    signal renameCancelled()

    // Where the focus goes back to the button after the save.
    property bool focusBackToButton: false

    function pressRename() {
        focusBackToButton = nameBox.activeFocus || renameButton.activeFocus
        renamePressed()
    }

    function cancelRename() {
        focusBackToButton = true
        renameCancelled()
    }

    onEditStatusChanged: {
        if (editStatus === CardEditStatus.Def && focusBackToButton) {
            focusBackToButton = false
            renameButton.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    spacing: 8

    Label {
        id: nameLabel
        objectName: "nameText"
        Layout.fillWidth: true
        Layout.preferredHeight: nameBox.implicitHeight
        visible: !row.editing
        text: row.nameText
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        HoverHandler { id: nameHover }
        ToolTip.visible: nameHover.hovered && nameLabel.truncated
        ToolTip.text: row.nameText
        ToolTip.delay: 500
    }

    TextBox {
        id: nameBox
        objectName: "nameBox"
        Layout.fillWidth: true
        visible: row.editing
        enabled: row.editing
        text: row.nameText
        maximumLength: Math.max(row.capacity, text.length)
        selectByMouse: true
        Accessible.name: qsTr("Profile name")
        Accessible.description: row.nameText
        onTextEdited: row.edited(text)
        onAccepted: if (row.editing) row.pressRename()
        Keys.onEscapePressed: row.cancelRename()
        onEnabledChanged: if (enabled) forceActiveFocus(renameButton.activeFocus ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // How many characters are used while typing: keys past the limit do nothing, and this says why.
    Label {
        objectName: "nameCounter"
        visible: row.editing
        text: row.nameText.length + "/" + row.maxLength
        // Muted, and the error red at the limit: 4.5:1 and more on the cards of either theme.
        color: row.nameText.length < row.maxLength ? Universal.baseMediumColor
             : Universal.theme === Universal.Dark ? "#ff99a4" : "#c42b1c"
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("%1 of %2 characters").arg(row.nameText.length).arg(row.maxLength)
    }

    Item {
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36

        ToolButton {
            id: renameButton
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "renameButton"
            anchors.fill: parent
            visible: row.editStatus !== CardEditStatus.Loading
            icon.source: row.editing ? "qrc:/assets/img/icon_accept.svg" : "qrc:/assets/img/icon_edit.svg"
            icon.width: 18
            icon.height: 18
            icon.color: Universal.foreground
            Accessible.name: row.editing ? qsTr("Save the name of %1").arg(row.nameText)
                                         : qsTr("Rename %1").arg(row.nameText)
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: Accessible.name
            ToolTip.delay: 500
            onClicked: row.pressRename()
        }

        ActivitySpinner {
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
