import QtQuick
import Qt5Compat.GraphicalEffects

// A layer effect that clips its item to a rounded rectangle:
// `layer.enabled: true; layer.effect: RoundedMask { radius: 16 }`.
OpacityMask {
    id: mask
    property real radius: 12
    maskSource: Rectangle {
        width: mask.width
        height: mask.height
        radius: mask.radius
        visible: false
    }
}
