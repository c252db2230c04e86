import QtQuick
import QtQuick.Controls.Universal
import Velumi.App

// The program's one window: the screen on top of the App's screen stack, the open dialogs above it, and
// a frame along the edges for resizing (the window has no system title bar or border). The window
// manager shows the window once it is built.
ApplicationWindow {
    id: window

    required property App app

    function viewOf(route) {
        switch (route) {
        case App.Login:
            return "LandingPageView.qml"
        case App.Home:
            return "MainPageView.qml"
        }
        return ""
    }

    function showCurrentScreen() {
        const view = viewOf(app.currentRoute)
        if (view && app.currentScreen) {
            screen.setSource(Qt.resolvedUrl(view), { "state": app.currentScreen })
        } else {
            screen.source = ""
        }
    }

    title: app.title
    width: 1024
    height: 720
    visible: false

    Universal.theme: app.darkTheme ? Universal.Dark : Universal.Light
    Universal.accent: app.theme.accentColor
    // A softer black than the style's own, as desktops draw dark windows.
    Universal.background: app.darkTheme ? "#1c1c1c" : "#ffffff"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Loader {
        id: screen
        objectName: "screen"
        anchors.fill: parent
        focus: true
    }

    Connections {
        target: window.app
        function onCurrentScreenChanged() { window.showCurrentScreen() }
    }

    Component.onCompleted: showCurrentScreen()

    DialogHost {
        dialogs: window.app.dialogs
    }

    ResizeFrame {
        anchors.fill: parent
        target: window
        enabled: window.visibility === Window.Windowed
    }
}
