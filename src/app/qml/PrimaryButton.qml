import QtQuick
import QtQuick.Controls
import Lumora

// The primary action: white semibold text on the accent colour. Set `text`
// and optionally `icon.name` to a symbol name (see Icons).
Button {
    id: control
    property color labelColor: "white"

    font.family: Theme.fontFamily
    font.pixelSize: 16
    font.weight: Font.DemiBold
    leftPadding: 22
    rightPadding: 22
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(50, contentItem.implicitHeight)
    opacity: down ? 0.85 : 1
    hoverEnabled: false

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        ButtonLabel {
            id: label
            anchors.centerIn: parent
            text: control.text
            iconName: control.icon.name
            color: control.labelColor
            font: control.font
        }
    }
    background: Rectangle {
        radius: 12
        color: Theme.primary
    }
}
