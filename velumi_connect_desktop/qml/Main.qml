import QtQuick
import QtQuick.Controls.Universal
import QtQuick.Templates as T
import Velumi.App

// The program's one window: the screen on top of the App's screen stack, the open dialogs above it, and
// a frame along the edges for resizing (the window has no system title bar or border). The window
// manager shows the window once it is built. The style's own window is not used: it draws its dotted
// frame around the focused control beside the window's own focus ring (FocusRing).
T.ApplicationWindow {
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

    // The screens take turns in two loaders: the next screen is built in the background (incubated
    // over several frames, so that a large page never holds the window for long) while the one shown
    // stays in place, disabled; it goes once the next is ready. The first screen is built at once, so
    // that the window's first frame shows it. Two loaders by name rather than a Repeater, which would
    // bring a delegate model to the first frame.
    property int shownLoader: 0
    readonly property var loaders: [firstLoader, secondLoader]

    function showCurrentScreen() {
        const view = viewOf(app.currentRoute)
        const shown = loaders[shownLoader]
        const next = loaders[1 - shownLoader]
        if (view && app.currentScreen) {
            next.asynchronous = shown.item !== null
            next.setSource(Qt.resolvedUrl(view), { "state": app.currentScreen })
            if (next.status === Loader.Ready || next.status === Loader.Error) {
                showLoaded(next)
            }
        } else {
            next.source = ""
            showLoaded(next)
        }
    }

    // Enter and Return press the push button that has the keyboard focus (Qt Quick's buttons take only
    // Space); switches, check boxes and fields keep their own handling.
    function pressFocusedButton(event) {
        const item = window.activeFocusItem
        if (item && item.clicked !== undefined && item.checkable === false && item.enabled) {
            item.clicked()
        } else {
            event.accepted = false
        }
    }

    function showLoaded(loader) {
        if (loader.index === shownLoader) {
            return
        }
        loaders[shownLoader].source = ""
        shownLoader = loader.index
        loader.forceActiveFocus()
        app.currentScreenShown()
    }

    title: app.title
    width: 1024
    height: 720
    visible: false

    Universal.theme: app.darkTheme ? Universal.Dark : Universal.Light
    Universal.accent: app.theme.accentColor
    // A softer black than the style's own, as desktops draw dark windows.
    Universal.background: app.darkTheme ? "#1c1c1c" : "#ffffff"
    color: Universal.background
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    component ScreenLoader: Loader {
        required property int index
        readonly property bool shown: index === window.shownLoader

        objectName: shown ? "screen" : "nextScreen"
        anchors.fill: parent
        visible: shown
        enabled: shown && !window.screenPending
        focus: shown
        Keys.onReturnPressed: event => window.pressFocusedButton(event)
        Keys.onEnterPressed: event => window.pressFocusedButton(event)
        // A view that fails to build is shown all the same (empty), so that the window does not stay
        // on the disabled previous screen.
        onStatusChanged: {
            if ((status === Loader.Ready || status === Loader.Error) && !shown) {
                window.showLoaded(this)
            }
        }
    }

    ScreenLoader {
        id: firstLoader
        index: 0
    }
    ScreenLoader {
        id: secondLoader
        index: 1
    }
    // The next screen is being built.
    readonly property bool screenPending: loaders[1 - shownLoader].status === Loader.Loading

    Connections {
        target: window.app
        function onCurrentScreenChanged() { window.showCurrentScreen() }
    }

    Component.onCompleted: showCurrentScreen()

    DialogHost {
        dialogs: window.app.dialogs
    }

    // Ctrl+Q asks as the close button does; not while a dialog waits for its answer.
    Shortcut {
        sequence: "Ctrl+Q"
        enabled: window.app.dialogs.open.length === 0
        onActivated: window.app.windowManager.close()
    }

    FocusRing {
        parent: T.Overlay.overlay
        target: window.activeFocusItem
    }

    ResizeFrame {
        anchors.fill: parent
        target: window
        enabled: window.visibility === Window.Windowed
    }
}
