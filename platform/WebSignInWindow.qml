import QtQuick
import QtQuick.Window
import QtQuick.Controls.Universal
import QtWebEngine

// The sign-in window: its own caption (title, drag to move, close button) above a web view that shows
// the sign-in page. The first navigation to the callback scheme is stopped and reported through
// completed(); closing the window before that reports canceled().
Window {
    id: root

    required property url startUrl
    required property string callbackScheme
    required property WebEngineProfile profile
    property bool dark: false

    signal completed(url url)
    signal canceled()

    property bool finished: false

    function schemeOf(url) {
        const text = String(url)
        return text.substring(0, text.indexOf(":")).toLowerCase()
    }
    // The schemes a sign-in page may navigate to. Any other scheme would be handed to an outside program.
    readonly property var pageSchemes: ["https", "http", "about", "data", "blob"]

    title: qsTr("Sign in to velumi")
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 520
    height: 720
    minimumWidth: 360
    minimumHeight: 420
    color: root.dark ? "#1f1f1f" : "#ffffff"

    Universal.theme: root.dark ? Universal.Dark : Universal.Light

    onClosing: {
        if (!root.finished) {
            root.finished = true
            root.canceled()
        }
    }

    Rectangle {
        id: caption
        objectName: "signInCaption"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: root.dark ? "#2b2b2b" : "#f3f3f3"

        DragHandler {
            target: null
            onActiveChanged: if (active) root.startSystemMove()
        }

        Label {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: root.title
            Accessible.ignored: true
        }

        Button {
            id: closeButton
            objectName: "signInCloseButton"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 46
            flat: true
            hoverEnabled: true
            Accessible.name: qsTr("Close")
            Accessible.description: qsTr("Closes the sign-in window without signing in")
            background: Rectangle { color: closeButton.hovered ? "#c42b1c" : "transparent" }
            contentItem: Item {
                Repeater {
                    model: [45, -45]
                    Rectangle {
                        required property int modelData
                        anchors.centerIn: parent
                        width: 14
                        height: 1.2
                        rotation: modelData
                        color: closeButton.hovered ? "white" : (root.dark ? "white" : "black")
                    }
                }
            }
            onClicked: root.close()
        }
    }

    WebEngineView {
        id: view
        objectName: "signInWebView"
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        profile: root.profile
        url: root.startUrl
        Accessible.name: qsTr("Sign-in page")

        // Without this the redirect to the callback scheme would be dropped before it is reported.
        settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

        onNavigationRequested: function(request) {
            const scheme = root.schemeOf(request.url)
            if (scheme === root.callbackScheme.toLowerCase()) {
                request.reject()
                if (!root.finished) {
                    root.finished = true
                    root.completed(request.url)
                }
            } else if (!root.pageSchemes.includes(scheme)) {
                request.reject()
            }
        }
        onCertificateError: function(error) {
            error.rejectCertificate()
        }
    }
}
