import QtQuick
import QtQuick.Controls.Universal

// The keyboard focus ring of the whole window: a 2 px frame in the accent colour (a lighter tint of it
// on dark backgrounds, for at least 3:1 against them) 1 px around the control that has the keyboard focus,
// drawn above the pages and the dialogs. It follows the window's focus item, so every control gets it,
// and it shows where the focus came by keyboard (Tab, Shift+Tab, a shortcut, a dialog's default
// button), not after a click. A control that takes the focus inside a scrolling page is scrolled into
// view first.
Item {
    id: ring

    required property Item target
    property color color: Universal.theme === Universal.Dark ? Qt.tint(Universal.accent, "#80ffffff")
                                                             : Universal.accent
    readonly property int lineWidth: 2
    // Between the ring and the control, so that the ring stands apart from an accent-filled control.
    readonly property int gap: 1

    readonly property bool keyboardFocus: target !== null && target.activeFocusOnTab && target.visible
                                          && (target.visualFocus === true
                                              || [Qt.TabFocusReason, Qt.BacktabFocusReason,
                                                  Qt.ShortcutFocusReason].includes(target.focusReason))

    anchors.fill: parent
    z: 1000000
    visible: keyboardFocus

    // The nearest scrolling page around an item, or null.
    function flickableOf(item) {
        for (let up = item ? item.parent : null; up; up = up.parent) {
            if (up.contentY !== undefined && up.contentHeight !== undefined && up.flickableDirection !== undefined) {
                return up
            }
        }
        return null
    }

    function scrollIntoView(item) {
        const flickable = flickableOf(item)
        if (!flickable || flickable.contentHeight <= flickable.height) {
            return
        }
        const top = item.mapToItem(flickable.contentItem, 0, 0).y - 8
        const bottom = top + item.height + 16
        const maxY = Math.max(0, flickable.contentHeight - flickable.height)
        if (top < flickable.contentY) {
            flickable.contentY = Math.max(0, top)
        } else if (bottom > flickable.contentY + flickable.height) {
            flickable.contentY = Math.min(maxY, bottom - flickable.height)
        }
    }

    function follow() {
        if (!keyboardFocus) {
            return
        }
        const box = target.mapToItem(ring, 0, 0, target.width, target.height)
        const outset = lineWidth + gap
        frame.x = box.x - outset
        frame.y = box.y - outset
        frame.width = box.width + 2 * outset
        frame.height = box.height + 2 * outset
    }

    onTargetChanged: {
        if (keyboardFocus) {
            scrollIntoView(target)
        }
        follow()
    }
    onKeyboardFocusChanged: follow()

    // Pages scroll, dialogs fade in and layouts move: the frame follows on every frame drawn.
    Connections {
        target: ring.Window.window
        function onAfterAnimating() { ring.follow() }
    }

    Rectangle {
        id: frame
        objectName: "focusRing"
        color: "transparent"
        radius: 4
        border.width: ring.lineWidth
        border.color: ring.color
        antialiasing: true
    }
}
