import QtQuick
import Lumora

// The heading line of an open LumMenu.
Item {
    id: root
    property alias text: label.text
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12

    Text {
        id: label
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }
}
