import QtQuick
import QtQuick.Controls
import Lumora

// A capsule button of the player: a symbol and a line of text; `on` fills it
// with the accent colour and changes nothing else.
AbstractButton {
    id: control
    property string iconName
    property bool on: false

    implicitWidth: row.implicitWidth + 32
    implicitHeight: 44
    Accessible.name: text
    opacity: down ? 0.8 : 1

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                name: control.iconName
                size: 14
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: control.on ? Theme.primary : Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.55)
    }
}
