import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// "Check connection": the checks with their results, explanations and fix buttons, over the home page.
Popup {
    id: popup

    required property ConnectionCheckPanel panel

    objectName: "connectionCheckPanel"
    // Centred over the page it belongs to.
    width: Math.min(parent ? parent.width - 48 : 560, 640)
    height: Math.min(parent ? parent.height - 48 : 600, 720)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    visible: panel.open
    closePolicy: Popup.CloseOnEscape
    onClosed: panel.close()
    padding: 20

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: qsTr("Why doesn't eduroam connect?")
            font.pixelSize: 20
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ActivitySpinner {
            objectName: "connectionCheckRunning"
            visible: popup.panel.running
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: qsTr("Checking the connection")
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 14

                Repeater {
                    model: popup.panel.items
                    ColumnLayout {
                        id: check
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 4

                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            font.bold: true
                            // passed green, failed red, could not check grey
                            color: check.modelData.result === 0 ? "#107c10"
                                   : check.modelData.result === 1 ? "#c42b1c" : Universal.foreground
                            text: check.modelData.title + " – " + check.modelData.resultText
                            Accessible.name: text
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: check.modelData.explanation
                            Accessible.name: text
                        }
                        PlainButton {
                            visible: check.modelData.fixText !== ""
                            enabled: !popup.panel.running
                            text: check.modelData.fixText
                            Accessible.name: text
                            onClicked: popup.panel.applyFix(check.index)
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            PlainButton {
                objectName: "saveHelpdeskReport"
                enabled: !popup.panel.running && popup.panel.items.length > 0
                text: qsTr("Save a report for the helpdesk")
                Accessible.name: text
                onClicked: popup.panel.saveReport()
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                enabled: !popup.panel.running
                text: qsTr("Check again")
                Accessible.name: text
                onClicked: popup.panel.start()
            }
            AccentButton {
                text: qsTr("Close")
                onClicked: popup.panel.close()
            }
        }
    }
}
