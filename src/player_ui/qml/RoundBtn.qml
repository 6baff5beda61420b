import QtQuick
import QtQuick.Controls
import Lumora

// A round icon button of the player: the symbol on a dark translucent circle;
// the whole circle takes the press. `label` names it for assistive tools and,
// with `help` set, shows as a hint while the pointer rests on it.
AbstractButton {
    id: control
    property string iconName
    property real size: 48
    property string label
    property bool help: false

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: help
    Accessible.name: label
    opacity: down ? 0.8 : 1

    ToolTip.visible: help && hovered
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: Icon {
        name: control.iconName
        // The symbol is 0.42 of the button; Icon scales its size up to the glyph.
        size: control.size * 0.42
        font.weight: Font.DemiBold
        color: Theme.text
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.55)
    }
}
