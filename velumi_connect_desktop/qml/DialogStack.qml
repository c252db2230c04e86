import QtQuick
import QtQml.Models
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// One modal dialog for each open DialogRequest. A dialog closed by Escape or a click outside answers as
// dismissed. The keyboard focus goes to the emphasised button when the dialog opens (for a destructive
// question that is the safe one), Enter and Return press the focused button, and Tab and Shift+Tab go
// round the dialog's buttons without leaving it.
Item {
    id: stack

    required property Dialogs dialogs

    Instantiator {
        model: stack.dialogs.open

        Dialog {
            id: dialog

            required property DialogRequest modelData
            property bool answered: false

            function answer(button) {
                answered = true
                modelData.answer(button)
            }

            function focusButton(index) {
                const count = buttonRepeater.count
                const button = count > 0 ? buttonRepeater.itemAt((index + count) % count) : null
                if (button) {
                    button.forceActiveFocus(Qt.TabFocusReason)
                }
            }

            objectName: "dialog"
            parent: stack
            anchors.centerIn: parent
            width: Math.min(stack.width - 48, 460)
            modal: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            focus: true
            title: modelData.title

            contentItem: Label {
                objectName: "dialogBody"
                text: dialog.modelData.body
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            footer: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Repeater {
                    id: buttonRepeater
                    model: dialog.modelData.buttons
                    DialogButton {
                        required property string modelData
                        required property int index
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Keys.onTabPressed: dialog.focusButton(index + 1)
                        Keys.onBacktabPressed: dialog.focusButton(index - 1)
                        objectName: "dialogButton"
                        text: modelData
                        emphasized: index === dialog.modelData.emphasizedButton
                        Layout.minimumWidth: 100
                        Layout.bottomMargin: 24
                        Layout.rightMargin: index === dialog.modelData.buttons.length - 1 ? 24 : 0
                        onClicked: dialog.answer(index)
                    }
                }
            }

            onOpened: focusButton(modelData.emphasizedButton)
            onClosed: if (!answered) answer(-1)
            Component.onCompleted: open()
        }
    }
}
