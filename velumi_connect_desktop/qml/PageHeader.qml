import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Universal

// The header of a page of the main window: its title and, at the right end, the page's actions
// (the children of the header).
Item {
    id: header

    property string title
    default property alias actions: actionRow.data

    implicitHeight: 64

    RowLayout {
        anchors { fill: parent; leftMargin: 24; rightMargin: 24 }
        spacing: 8

        Label {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: header.title
            font.pixelSize: 28
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        RowLayout {
            id: actionRow
            spacing: 4
        }
    }
}
