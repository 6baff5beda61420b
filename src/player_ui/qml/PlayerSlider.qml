import QtQuick
import QtQuick.Controls
import Lumora

// The player's sliders: a thin track filled with `tint` up to the value, and a round knob.
// Both move in whole pixels: a value that moves less than a pixel changes
// nothing drawn, so it draws no frame.
Slider {
    id: control
    property color tint: Theme.primary

    implicitHeight: 24
    padding: 0
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.22)
        Rectangle {
            width: Math.round(control.visualPosition * parent.width)
            height: parent.height
            radius: 2
            color: control.tint
        }
    }
    handle: Rectangle {
        x: Math.round(control.leftPadding + control.visualPosition * (control.availableWidth - width))
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 14
        height: 14
        radius: 7
        color: "white"
    }
}
