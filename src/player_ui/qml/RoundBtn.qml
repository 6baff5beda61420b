import QtQuick
import QtQuick.Controls
import Lumora

// A round icon button of the player: the symbol on a dark translucent circle;
// the whole circle takes the press. `label` names it for assistive tools and,
// with `help` set, shows as a hint while the pointer rests on it. `inner`
// is a short text drawn inside the symbol (the seconds of a skip button);
// `flipSymbol` draws the symbol turned left to right.
AbstractButton {
    id: control
    property string iconName
    property real size: 48
    property string label
    property bool help: false
    property string inner
    property bool flipSymbol: false

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: help
    Accessible.name: label
    opacity: down ? 0.8 : 1

    ToolTip.visible: help && hovered
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: Item {
        Icon {
            id: symbol
            anchors.centerIn: parent
            name: control.iconName
            // The symbol is 0.42 of the button; Icon scales its size up to the glyph.
            size: control.size * (control.inner !== "" ? 0.55 : 0.42)
            font.weight: Font.DemiBold
            color: Theme.text
            transform: Scale {
                origin.x: symbol.width / 2
                xScale: control.flipSymbol ? -1 : 1
            }
        }
        Text {
            objectName: "innerText"
            visible: control.inner !== ""
            anchors.centerIn: parent
            anchors.verticalCenterOffset: control.size * 0.02
            text: control.inner
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Math.round(control.size * 0.18)
            font.bold: true
        }
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.55)
    }
}
