import QtQuick
import QtQuick.Controls
import Lumora

// The secondary action: an outlined card-coloured button. With `danger` set
// it is a destructive action and its text turns pink. Set `text` and
// optionally `icon.name` to a symbol name (see Icons).
Button {
    id: control
    property bool danger: false
    property color labelColor: danger ? Theme.dangerText : Theme.text

    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(44, contentItem.implicitHeight)
    opacity: down ? 0.8 : 1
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
        color: Theme.card
        border.width: 1
        border.color: Theme.line
    }
}
