import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The page "My Account": while the data load, two placeholders; after a failed load, a notice; else the
// realm's logo and the account's status, pairwise identifier and profile count.
Item {
    id: view

    required property AccountPage state

    readonly property int body: state.body

    PageHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: qsTr("My Account")

        Button {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "refreshButton"
            flat: true
            display: AbstractButton.IconOnly
            icon.source: "qrc:/assets/img/icon_refresh.svg"
            icon.width: 20
            icon.height: 20
            icon.color: Universal.foreground
            text: qsTr("Refresh")
            Accessible.name: text
            ToolTip.visible: hovered
            ToolTip.text: text
            ToolTip.delay: 500
            onClicked: view.state.refresh()
        }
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
            spacing: 10

            // Loading.
            Skeleton {
                objectName: "logoSkeleton"
                visible: view.body === AccountPage.Loading
                Layout.fillWidth: true
                Layout.preferredHeight: 250
            }
            Skeleton {
                objectName: "statusSkeleton"
                visible: view.body === AccountPage.Loading
                Layout.fillWidth: true
                Layout.preferredHeight: 189
            }

            // A failed load.
            InfoBar {
                objectName: "notice"
                visible: view.body === AccountPage.Notice
                Layout.fillWidth: true
                severity: view.state.notice === AccountPage.Error ? "error" : "warning"
                title: view.state.notice === AccountPage.Error ? qsTr("Error") : qsTr("Connection error")
                text: view.state.notice === AccountPage.SessionExpired
                      ? qsTr("Your session expired please log in again to continue")
                      : view.state.notice === AccountPage.NoConnection
                        ? (view.state.proxyFaultMessage !== "" ? view.state.proxyFaultMessage
                           : qsTr("We couldn't reach our server. Please check your internet connection and try again"))
                        : qsTr("Something went wrong. Please try again later or try restarting your device")
                actionText: view.state.notice === AccountPage.SessionExpired ? qsTr("Login") : ""
                onActionTriggered: view.state.login()
            }

            // The data: the logo panel, then the status panel.
            Rectangle {
                objectName: "logoPanel"
                visible: view.body === AccountPage.Data
                Layout.fillWidth: true
                Layout.minimumHeight: 250
                radius: 8
                color: Universal.theme === Universal.Dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.03)
                border.color: Universal.baseLowColor

                Image {
                    id: logo
                    objectName: "logo"
                    anchors { fill: parent; margins: 24 }
                    source: view.state.logoSource
                    sourceSize: Qt.size(width, height)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Logo of your organisation")
                }

                ActivitySpinner {
                    objectName: "logoProgress"
                    anchors.centerIn: parent
                    running: visible
                    visible: view.state.logoStatus === AccountPage.Loading
                    Accessible.name: qsTr("Loading")
                }
            }

            Rectangle {
                objectName: "statusPanel"
                visible: view.body === AccountPage.Data
                Layout.fillWidth: true
                Layout.minimumHeight: 150
                implicitHeight: statusLines.implicitHeight + 48
                radius: 8
                color: Universal.theme === Universal.Dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.03)
                border.color: Universal.baseLowColor

                ColumnLayout {
                    id: statusLines
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
                    spacing: 14

                    StatusBadge {
                        objectName: "statusBadge"
                        color: view.state.restricted ? "#a80000" : "#107c10"
                        icon: view.state.restricted ? "error" : "status"
                        text: view.state.restricted ? qsTr("Account restricted") : qsTr("Account active")
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            id: pairwiseLabel
                            objectName: "pairwiseLabel"
                            text: "Pairwise ID: "
                            Accessible.ignored: true
                        }
                        TextEdit {
                            objectName: "pairwiseId"
                            Layout.fillWidth: true
                            text: view.state.pairwiseId
                            readOnly: true
                            selectByMouse: true
                            persistentSelection: true
                            wrapMode: TextEdit.WrapAnywhere
                            font: pairwiseLabel.font
                            color: Universal.foreground
                            selectionColor: Universal.accent
                            selectedTextColor: "white"
                            // Qt exposes no text of a TextEdit to screen readers: the value goes in the description.
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Pairwise ID"
                            Accessible.description: text
                        }
                    }

                    Label {
                        objectName: "profileCount"
                        text: qsTr("Profile count") + ": " + view.state.profileCount + " / " + view.state.maxProfiles
                    }
                }
            }
        }
    }
}
