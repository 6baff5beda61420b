import QtQuick
import QtQuick.Controls
import Lumora

// A plain round button with one symbol (the close and delete buttons).
AbstractButton {
    id: control
    property string iconName: "xmark"
    property real iconSize: 14
    property color iconColor: Theme.soft
    property color fill: Qt.rgba(1, 1, 1, 0.08)
    property real side: 34

    implicitWidth: side
    implicitHeight: side
    hoverEnabled: false
    opacity: down ? 0.7 : 1
    Accessible.name: text
    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
        font.bold: true
    }
    background: Rectangle {
        radius: width / 2
        color: control.fill
    }
}
