import QtQuick

// Grips along the edges and in the corners of a window without a system border, so that it can be
// resized with the pointer.
Item {
    id: frame

    required property Window target
    property int grip: 5

    component Grip: Item {
        id: gripItem
        required property int edges
        property int cursor: Qt.ArrowCursor
        HoverHandler { cursorShape: gripItem.cursor }
        DragHandler {
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onActiveChanged: if (active) frame.target.startSystemResize(gripItem.edges)
        }
    }

    Grip { edges: Qt.LeftEdge; cursor: Qt.SizeHorCursor; x: 0; y: frame.grip; width: frame.grip; height: frame.height - 2 * frame.grip }
    Grip { edges: Qt.RightEdge; cursor: Qt.SizeHorCursor; x: frame.width - frame.grip; y: frame.grip; width: frame.grip; height: frame.height - 2 * frame.grip }
    Grip { edges: Qt.TopEdge; cursor: Qt.SizeVerCursor; x: frame.grip; y: 0; width: frame.width - 2 * frame.grip; height: frame.grip }
    Grip { edges: Qt.BottomEdge; cursor: Qt.SizeVerCursor; x: frame.grip; y: frame.height - frame.grip; width: frame.width - 2 * frame.grip; height: frame.grip }
    Grip { edges: Qt.LeftEdge | Qt.TopEdge; cursor: Qt.SizeFDiagCursor; x: 0; y: 0; width: frame.grip; height: frame.grip }
    Grip { edges: Qt.RightEdge | Qt.TopEdge; cursor: Qt.SizeBDiagCursor; x: frame.width - frame.grip; y: 0; width: frame.grip; height: frame.grip }
    Grip { edges: Qt.LeftEdge | Qt.BottomEdge; cursor: Qt.SizeBDiagCursor; x: 0; y: frame.height - frame.grip; width: frame.grip; height: frame.grip }
    Grip { edges: Qt.RightEdge | Qt.BottomEdge; cursor: Qt.SizeFDiagCursor; x: frame.width - frame.grip; y: frame.height - frame.grip; width: frame.grip; height: frame.grip }
}
