import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal
import Velumi.App

// The login screen: caption bar, logo, prompt, and a progress bar while the session is being restored,
// The login screen: caption bar, logo, prompt, and a progress bar while the session is being restored,
// then the Login button and, under it, the sign-in with the user's web browser (or the wait for it);
// below them the keyring's message when the keyring could not be used.
Item {
    id: view

    required property LandingPage state

    CaptionBar {
        id: caption
        app: view.state.app
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        spacing: 0

        Item { Layout.fillHeight: true }

        Image {
            objectName: "logo"
            source: "qrc:/assets/img/logo_velumi2.svg"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: view.height / 2
            Layout.preferredWidth: view.width
            sourceSize.height: view.height / 2
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("velumi logo")
        }

        Item { Layout.preferredHeight: 50 }

        Label {
            objectName: "prompt"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: view.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Please authenticate to continue")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { Layout.preferredHeight: 20 }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.max(progress.implicitWidth, loginButton.implicitWidth)
            Layout.preferredHeight: Math.max(progress.implicitHeight, loginButton.implicitHeight)
            visible: !view.state.waitingForBrowser

            ProgressBar {
                id: progress
                objectName: "restoreProgress"
                anchors.centerIn: parent
                width: 200
                indeterminate: true
                visible: view.state.redirecting
                Accessible.name: qsTr("Restoring the session")
            }

            AccentButton {
                id: loginButton
                objectName: "loginButton"
                anchors.centerIn: parent
                visible: !view.state.redirecting
                text: qsTr("Login")
                onClicked: view.state.login()
            }
        }

        // The sign-in in the user's own web browser: a quieter choice under Login, and the wait for it.
        Item { Layout.preferredHeight: 8 }

        Button {
            id: browserButton
            objectName: "browserLoginButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !view.state.redirecting && !view.state.waitingForBrowser
            flat: true
            text: qsTr("Sign in with your web browser")
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: view.state.loginWithBrowser()
        }

        ColumnLayout {
            objectName: "browserWait"
            Layout.alignment: Qt.AlignHCenter
            visible: view.state.waitingForBrowser
            spacing: 12

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
                Accessible.name: qsTr("Waiting for the web browser")
            }
            Label {
                objectName: "browserWaitText"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: view.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Continue the sign-in in your web browser")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "browserCancelButton"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Cancel")
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: view.state.cancelBrowserSignIn()
            }
        }

        Label {
            objectName: "failureMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: view.width - 32
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: view.state.failureMessage !== ""
            text: view.state.failureMessage
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Item { Layout.fillHeight: true }
    }
}
