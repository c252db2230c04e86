import QtQuick
import QtQuick.Controls.Universal

// One item of the navigation pane: icon and label (icon alone in the compact form), with an accent bar
// marking the selected item.
ItemDelegate {
    id: item
    Accessible.onPressAction: if (enabled) clicked()

    property bool selected: false
    property bool compact: false

    // Reached with Tab (an item delegate is not by default); Space, Enter and Return open the page.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    implicitHeight: 40
    display: compact ? AbstractButton.IconOnly : AbstractButton.TextBesideIcon
    icon.width: 20
    icon.height: 20
    leftPadding: 14
    spacing: 14

    background: Rectangle {
        color: item.down ? item.Universal.baseMediumLowColor
             : item.selected || item.hovered ? item.Universal.baseLowColor : "transparent"
    }
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: selected

    ToolTip.visible: compact && (hovered || visualFocus)
    ToolTip.text: text
    ToolTip.delay: 500

    Rectangle {
        objectName: "selectionIndicator"
        anchors { left: parent.left; leftMargin: 2; verticalCenter: parent.verticalCenter }
        width: 3
        height: 16
        radius: 1.5
        // On dark backgrounds a lighter tint of the accent, as the focus ring, for 3:1 against them.
        color: item.Universal.theme === Universal.Dark ? Qt.tint(item.Universal.accent, "#80ffffff")
                                                       : item.Universal.accent
        visible: item.selected
    }
}
