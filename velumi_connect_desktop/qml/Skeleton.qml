import QtQuick

// The placeholder of content that is loading: a rounded rectangle, black at 4 % opacity, across which
// a lighter band sweeps from left to right every 1.5 seconds.
Rectangle {
    id: skeleton

    property color baseColor: Qt.rgba(0, 0, 0, 0.04)
    property color highlightColor: Qt.rgba(1, 1, 1, 0.4)
    // Position of the band's centre, from before the left edge to beyond the right edge.
    property real sweep: -0.3

    radius: 16
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Loading")

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: skeleton.baseColor }
        GradientStop { position: Math.max(0, Math.min(1, skeleton.sweep - 0.3)); color: skeleton.baseColor }
        GradientStop { position: Math.max(0, Math.min(1, skeleton.sweep)); color: skeleton.highlightColor }
        GradientStop { position: Math.max(0, Math.min(1, skeleton.sweep + 0.3)); color: skeleton.baseColor }
        GradientStop { position: 1; color: skeleton.baseColor }
    }

    NumberAnimation on sweep {
        from: -0.3
        to: 1.3
        duration: 1500
        loops: Animation.Infinite
        running: skeleton.visible
    }
}
