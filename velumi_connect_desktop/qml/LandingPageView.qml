import QtQuick
import QtQuick.Controls.Universal
import Velumi.App

// The login screen: caption bar, logo, prompt, and a progress bar while the session is being restored,
// then the Login button and, under it, the sign-in with the user's web browser (or the wait for it);
// below them the keyring's message when the keyring could not be used. Positioners rather than a
// layout, as in the caption bar: Qt Quick Layouts are not loaded for the first screen. The keyboard
// focus starts on Login (Enter signs in).
FocusScope {
    id: view
    focus: true

    required property LandingPage state

    CaptionBar {
        id: caption
        app: view.state.app
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }

    // Everything under the caption bar, centred vertically in the space left; in a window lower than
    // that (a tiling window manager may give less than the minimum) it starts at the top and scrolls.
    Flickable {
        id: below
        objectName: "landingContent"
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: Math.max(height, content.height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: content.height > height
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            y: Math.max(0, (below.height - height) / 2)
            width: parent.width
            spacing: 0

            Image {
                objectName: "logo"
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/assets/img/logo_velumi2.svg"
                width: view.width
                height: view.height / 2
                sourceSize.height: view.height / 2
                fillMode: Image.PreserveAspectFit
                asynchronous: false
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("velumi logo")
            }

            Item { width: 1; height: 50 }

            Label {
                objectName: "prompt"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 32)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Please authenticate to continue")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item { width: 1; height: 20 }

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(progress.implicitWidth, loginButton.implicitWidth)
                height: Math.max(progress.implicitHeight, loginButton.implicitHeight)
                visible: !view.state.waitingForBrowser

                ActivityBar {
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
                    focus: true
                    // Shown once the restore has ended: it takes the focus unless the user moved it.
                    onVisibleChanged: {
                        if (visible && (!Window.activeFocusItem || Window.activeFocusItem === view)) {
                            forceActiveFocus()
                        }
                    }
                    onClicked: view.state.login()
                }
            }

            // The sign-in in the user's own web browser: a quieter choice under Login, and the wait for it.
            Item { width: 1; height: 8 }

            Button {
                id: browserButton
                objectName: "browserLoginButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !view.state.redirecting && !view.state.waitingForBrowser
                flat: true
                text: qsTr("Sign in with your web browser")
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: view.state.loginWithBrowser()
            }

            // Made only while waiting: the first screen does not build what it does not show.
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                active: view.state.waitingForBrowser
                sourceComponent: Component {
                    Column {
                        objectName: "browserWait"
                        spacing: 12

                        ActivitySpinner {
                            anchors.horizontalCenter: parent.horizontalCenter
                            running: !view.state.browserFailed
                            visible: running
                            Accessible.name: qsTr("Waiting for the web browser")
                        }
                        Label {
                            objectName: "browserWaitText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(implicitWidth, view.width - 32)
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: view.state.browserFailed
                                  ? qsTr("Your web browser could not be opened. Open this address in a web browser to sign in:")
                                  : qsTr("Continue the sign-in in your web browser")
                            Accessible.role: view.state.browserFailed ? Accessible.AlertMessage : Accessible.StaticText
                            Accessible.name: text
                        }
                        // The address, to select or copy and open in any browser.
                        TextArea {
                            objectName: "signInAddress"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(560, view.width - 32)
                            visible: view.state.browserFailed
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.pixelSize: 12
                            text: view.state.signInAddress
                            Accessible.name: qsTr("Sign-in address")
                        }
                        PlainButton {
                            objectName: "copySignInAddressButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: view.state.browserFailed
                            text: qsTr("Copy link")
                            Accessible.name: text
                            onClicked: view.state.copySignInAddress()
                        }
                        PlainButton {
                            objectName: "browserCancelButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("Cancel")
                            Accessible.name: text
                            onClicked: view.state.cancelBrowserSignIn()
                        }
                    }
                }
            }

            Label {
                objectName: "failureMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, view.width - 32)
                topPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: view.state.failureMessage !== ""
                text: view.state.failureMessage
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }
}
