import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The page "Settings": reset, language, HTTP proxy and log export, top to bottom; the page scrolls.
Item {
    id: view

    required property SettingsPage state

    readonly property color errorColor: Universal.theme === Universal.Dark ? "#ff99a4" : "#c42b1c"

    component Separator: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        implicitHeight: 1
        color: Universal.baseLowColor
    }

    component FieldLabel: Label {
        Layout.fillWidth: true
        font.bold: true
    }

    component FieldMessage: Label {
        Layout.fillWidth: true
        visible: text !== ""
        color: view.errorColor
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: qsTr("Settings")
    }

    Flickable {
        id: flickable
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 24
            width: flickable.width - 48
            spacing: 6

            PlainButton {
                objectName: "resetButton"
                Layout.fillWidth: true
                icon.source: "qrc:/assets/img/icon_warning.svg"
                icon.width: 18
                icon.height: 18
                text: qsTr("Reset this app")
                Accessible.name: text
                onClicked: view.state.reset()
            }

            FieldLabel {
                objectName: "languageLabel"
                Layout.topMargin: 12
                text: qsTr("Language")
            }
            ComboBox {
                id: languageChoice
                objectName: "languageChoice"
                Layout.preferredWidth: 240
                textRole: "text"
                valueRole: "value"
                model: [
                    { "text": "Deutsch", "value": "de" },
                    { "text": "English", "value": "en" }
                ]
                currentIndex: view.state.language === "de" ? 0 : 1
                // A plain text: the choice is not editable, and it is read out as the choice itself.
                contentItem: Label {
                    leftPadding: 12
                    rightPadding: 8
                    text: languageChoice.displayText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                // A 2 px frame, as the style's, that stands out at 3:1 (the style's own grey does not).
                background: ControlFrame {
                    control: languageChoice
                    implicitWidth: 120
                    fill: languageChoice.Universal.altMediumLowColor
                    frameWidth: 2
                }
                // The label and the choice: a screen reader reads "Language: English".
                Accessible.name: qsTr("Language") + ": " + displayText
                onActivated: view.state.chooseLanguage(currentValue)
            }

            FieldLabel {
                objectName: "expiryReminderLabel"
                Layout.topMargin: 12
                text: qsTr("Remind me before my profile expires")
            }
            ToggleSwitch {
                objectName: "expiryReminderSwitch"
                checked: view.state.expiryReminder
                text: checked ? qsTr("On") : qsTr("Off")
                Accessible.name: qsTr("Remind me before my profile expires")
                onToggled: view.state.expiryReminder = checked
            }

            Separator {}

            FieldLabel {
                objectName: "proxyLabel"
                text: qsTr("Use a proxy server")
            }
            ToggleSwitch {
                objectName: "proxySwitch"
                checked: view.state.proxyOn
                text: checked ? qsTr("On") : qsTr("Off")
                Accessible.name: qsTr("Use a proxy server")
                onToggled: view.state.switchProxy(checked)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    FieldLabel { text: qsTr("Address") }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            objectName: "addressScheme"
                            visible: view.state.proxyOn
                            text: "http://"
                        }
                        TextBox {
                            objectName: "addressField"
                            Layout.fillWidth: true
                            enabled: view.state.proxyOn
                            text: view.state.address
                            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                            Accessible.name: qsTr("Address")
                            // The field's error, read out with the field while it shows.
                            Accessible.description: view.state.addressMessage
                            onTextEdited: view.state.address = text
                        }
                    }
                    FieldMessage {
                        objectName: "addressMessage"
                        text: view.state.addressMessage
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    FieldLabel { text: "Port" }
                    TextBox {
                        objectName: "portField"
                        Layout.fillWidth: true
                        enabled: view.state.proxyOn
                        text: view.state.port
                        inputMethodHints: Qt.ImhDigitsOnly
                        Accessible.name: "Port"
                        // The field's error, read out with the field while it shows.
                        Accessible.description: view.state.portMessage
                        onTextEdited: view.state.port = text
                    }
                    FieldMessage {
                        objectName: "portMessage"
                        text: view.state.portMessage
                    }
                }
            }

            FieldLabel {
                Layout.topMargin: 6
                text: qsTr("Username")
            }
            TextBox {
                objectName: "usernameField"
                Layout.fillWidth: true
                enabled: view.state.proxyOn
                text: view.state.username
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: qsTr("Username")
                // The field's error, read out with the field while it shows.
                Accessible.description: view.state.usernameMessage
                onTextEdited: view.state.username = text
            }
            FieldMessage {
                objectName: "usernameMessage"
                text: view.state.usernameMessage
            }

            FieldLabel {
                Layout.topMargin: 6
                text: qsTr("Password")
            }
            TextBox {
                objectName: "passwordField"
                Layout.fillWidth: true
                enabled: view.state.proxyOn
                text: view.state.password
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                // Qt Quick clears Accessible.name of a password field; the accessible object of
                // PasswordFieldAccessibility reads this instead.
                property string accessibleLabel: qsTr("Password")
                Accessible.name: qsTr("Password")
                // The field's error, read out with the field while it shows.
                Accessible.description: view.state.passwordMessage
                onTextEdited: view.state.password = text
            }
            FieldMessage {
                objectName: "passwordMessage"
                text: view.state.passwordMessage
            }

            Row {
                Layout.topMargin: 8
                spacing: 12

                AccentButton {
                    objectName: "saveButton"
                    width: Math.max(implicitWidth, 120)
                    text: qsTr("Save")
                    onClicked: view.state.save()
                }
                Label {
                    objectName: "savedNotice"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: view.state.savedNoticeShown
                    text: qsTr("Saved")
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }

            Separator {}

            FieldLabel {
                objectName: "logsLabel"
                text: qsTr("Logs")
            }
            PlainButton {
                objectName: "exportButton"
                text: qsTr("Export log file")
                Accessible.name: text
                onClicked: view.state.exportLogs()
            }
        }
    }
}
