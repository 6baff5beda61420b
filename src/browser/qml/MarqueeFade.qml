import QtQuick
import Qt5Compat.GraphicalEffects

// The fade of an overflowing marquee line: opaque up to 90 % of the room,
// transparent at its end (`box`, in the line's own coordinates shifted by `shift`).
OpacityMask {
    id: fade
    property real box
    property real shift
    maskSource: Item {
        width: fade.width
        height: fade.height
        visible: false
        LinearGradient {
            x: fade.shift
            width: fade.box
            height: parent.height
            start: Qt.point(0, 0)
            end: Qt.point(width, 0)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "white" }
                GradientStop { position: 0.9; color: "white" }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }
}
