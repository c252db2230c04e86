import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal

// An inline notice: a tinted bar with a severity icon, a bold title, a text and an optional action
// button at its right end. severity is "warning" or "error".
Rectangle {
    id: bar

    property string severity: "warning"
    property string title
    property string text
    // The action button is shown when it has a text.
    property string actionText

    signal actionTriggered()

    readonly property bool dark: Universal.theme === Universal.Dark
    readonly property bool isError: severity === "error"
    readonly property color iconColor: isError ? (dark ? "#ff99a4" : "#c42b1c")
                                               : (dark ? "#fce100" : "#9d5d00")

    implicitHeight: Math.max(48, content.implicitHeight + 24)
    radius: 4
    color: isError ? (dark ? "#442726" : "#fde7e9") : (dark ? "#433519" : "#fff4ce")
    border.color: dark ? Qt.rgba(0, 0, 0, 0.2) : Qt.rgba(0, 0, 0, 0.06)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title + ": " + text

    RowLayout {
        id: content
        anchors { fill: parent; leftMargin: 16; rightMargin: 12; topMargin: 12; bottomMargin: 12 }
        spacing: 12

        // The severity glyph: "!" for a warning, "✕" for an error, white on the severity colour.
        Rectangle {
            objectName: "infoBarIcon"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: bar.iconColor
            Label {
                anchors.centerIn: parent
                text: bar.isError ? "\u2715" : "!"
                font.pixelSize: bar.isError ? 10 : 13
                font.bold: true
                color: bar.dark ? "black" : "white"
                Accessible.ignored: true
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 12
            Label {
                objectName: "infoBarTitle"
                text: bar.title
                font.bold: true
                color: bar.Universal.foreground
                Accessible.ignored: true
            }
            Label {
                objectName: "infoBarText"
                width: Math.min(implicitWidth, parent.width)
                text: bar.text
                wrapMode: Text.Wrap
                color: bar.Universal.foreground
                Accessible.ignored: true
            }
        }

        PlainButton {
            objectName: "infoBarAction"
            Layout.alignment: Qt.AlignVCenter
            visible: bar.actionText !== ""
            text: bar.actionText
            Accessible.name: text
            onClicked: bar.actionTriggered()
        }
    }
}
