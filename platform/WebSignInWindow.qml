import QtQuick
import QtQuick.Window
import QtQuick.Controls.Universal
import QtWebEngine

// The sign-in window: its own caption (title, the host of the page shown with a lock when its
// connection is secure, drag to move, close button) above a web view that shows the sign-in page. The
// first navigation of the page (its main frame) to the callback scheme is stopped and reported through
// completed(); one of a frame in it is stopped and ignored; closing the
// window before that reports canceled(). A page over plain http is refused with a message (only
// loopback addresses are allowed, and only when allowLoopbackHttp is set: development builds).
Window {
    id: root

    required property url startUrl
    required property string callbackScheme
    required property WebEngineProfile profile
    property bool dark: false
    property bool allowLoopbackHttp: false

    signal completed(url url)
    signal canceled()

    property bool finished: false

    function schemeOf(url) {
        const text = String(url)
        return text.substring(0, text.indexOf(":")).toLowerCase()
    }
    // The schemes a sign-in page may navigate to. Any other scheme would be handed to an outside program.
    readonly property var pageSchemes: ["https", "http", "about", "data", "blob"]

    function hostOf(url) {
        const match = /^[a-z][a-z0-9+.-]*:\/\/(?:[^@\/?#]*@)?(\[[^\]]*\]|[^:\/?#]*)/i.exec(String(url))
        return match ? match[1].toLowerCase() : ""
    }
    function isLoopback(host) {
        return host === "localhost" || host === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(host)
    }
    // A page over plain http could read the password on its way: refused, but for loopback addresses
    // where allowed.
    function refusesPlainHttp(url) {
        return root.schemeOf(url) === "http" && !(root.allowLoopbackHttp && root.isLoopback(root.hostOf(url)))
    }

    // The page shown: its host, and whether it came over https with a valid certificate (a certificate
    // error is always rejected, so an https page that loaded has one).
    readonly property string pageHost: root.refusedHost !== "" ? root.refusedHost : root.hostOf(view.url)
    property bool secure: false
    // The host of a refused plain http page, while its message shows.
    property string refusedHost: ""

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

        Row {
            id: captionRow
            anchors { left: parent.left; leftMargin: 12; right: closeButton.left; rightMargin: 8
                      verticalCenter: parent.verticalCenter }
            spacing: 8

            Label {
                id: titleLabel
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                Accessible.ignored: true
            }

            Row {
                id: address
                objectName: "signInAddress"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.pageHost !== ""
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: root.secure ? qsTr("Secure connection to %1").arg(root.pageHost)
                                             : qsTr("Connection to %1 is not secure").arg(root.pageHost)

                // A padlock: the shackle above the body.
                Item {
                    id: lock
                    objectName: "signInLock"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.secure
                    width: 12
                    height: 15
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 0
                        width: 8
                        height: 10
                        radius: 4
                        color: "transparent"
                        border.width: 1.6
                        border.color: hostLabel.color
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 9
                        radius: 1.5
                        color: hostLabel.color
                    }
                    Accessible.ignored: true
                }
                Label {
                    id: notSecure
                    objectName: "signInNotSecure"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.secure
                    text: qsTr("Not secure")
                    color: root.dark ? "#ff99a4" : "#c42b1c"
                    Accessible.ignored: true
                }
                Label {
                    id: hostLabel
                    objectName: "signInHost"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, captionRow.width - titleLabel.width - captionRow.spacing
                                                            - (root.secure ? lock.width : notSecure.implicitWidth)
                                                            - address.spacing))
                    text: root.pageHost
                    font.bold: true
                    elide: Text.ElideLeft
                    Accessible.ignored: true
                }
            }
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
        url: root.refusesPlainHttp(root.startUrl) ? "about:blank" : root.startUrl
        Component.onCompleted: {
            if (root.refusesPlainHttp(root.startUrl)) {
                root.refusedHost = root.hostOf(root.startUrl)
            }
        }
        Accessible.name: qsTr("Sign-in page")

        // Without this the redirect to the callback scheme would be dropped before it is reported.
        settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

        onNavigationRequested: function(request) {
            const scheme = root.schemeOf(request.url)
            if (root.refusesPlainHttp(request.url)) {
                request.reject()
                root.refusedHost = root.hostOf(request.url)
            } else if (scheme === root.callbackScheme.toLowerCase()) {
                request.reject()
                // Only the page's own navigation ends the sign-in: a frame in it (of another site,
                // say) cannot.
                if (!root.finished && request.isMainFrame) {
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
        onLoadingChanged: function(loading) {
            if (loading.status === WebEngineView.LoadStartedStatus) {
                root.secure = false
            } else if (loading.status === WebEngineView.LoadSucceededStatus) {
                root.secure = root.schemeOf(view.url) === "https"
                // A page of the web replaces the refusal's message (about:blank does not).
                if (["https", "http"].includes(root.schemeOf(view.url))) {
                    root.refusedHost = ""
                }
            } else if (loading.status === WebEngineView.LoadFailedStatus) {
                root.secure = false
            }
        }
    }

    // Over the page: why a plain http page was not shown.
    Rectangle {
        objectName: "signInRefused"
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        visible: root.refusedHost !== ""
        color: root.color

        Label {
            objectName: "signInRefusedText"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("The sign-in page at %1 was refused because it does not use a secure connection (https).")
                      .arg(root.refusedHost)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
