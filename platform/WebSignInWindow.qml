import QtQuick
import QtQuick.Window
import QtQuick.Controls.Universal

// The sign-in window: its own caption (title, the host of the page shown with a lock when its
// connection is secure, drag to move, close button) above the web view that shows the sign-in page
// (WebSignInPage.qml, put into pageArea once the window shows: the window needs no Qt WebEngine and
// shows while the web engine starts, with a busy indicator until the page has loaded). The first
// navigation of the page (its main frame) to the callback scheme is stopped and reported through
// completed(); one of a frame in it is stopped and ignored; closing the window before that reports
// canceled(). A page over plain http is refused with a message (only loopback addresses are allowed,
// and only when allowLoopbackHttp is set: development builds).
Window {
    id: root

    required property url startUrl
    required property string callbackScheme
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

    // Where the web view goes, and the address it starts with (it keeps pageUrl current).
    readonly property Item pageArea: pageArea
    readonly property url firstPageUrl: root.refusesPlainHttp(root.startUrl) ? "about:blank" : root.startUrl
    property url pageUrl: root.firstPageUrl
    // Whether a page is being loaded (also before the web view exists).
    property bool pageLoading: true

    // The page shown: its host, and whether it came over https with a valid certificate (a certificate
    // error is always rejected, so an https page that loaded has one).
    readonly property string pageHost: root.refusedHost !== "" ? root.refusedHost : root.hostOf(root.pageUrl)
    property bool secure: false
    // The host of a refused plain http page, while its message shows.
    property string refusedHost: root.refusesPlainHttp(root.startUrl) ? root.hostOf(root.startUrl) : ""

    // From the web view: the main frame went to the callback scheme.
    function complete(url) {
        if (!root.finished) {
            root.finished = true
            root.completed(url)
        }
    }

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

    Item {
        id: pageArea
        objectName: "signInPageArea"
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }

        BusyIndicator {
            anchors.centerIn: parent
            // Its dots at 3:1 on the dark page too: there the accent's lighter tint.
            Universal.accent: root.Universal.theme === Universal.Dark ? Qt.tint(root.Universal.accent, "#80ffffff")
                                                                      : root.Universal.accent
            running: root.pageLoading && root.refusedHost === ""
            Accessible.name: qsTr("Loading the sign-in page")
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
