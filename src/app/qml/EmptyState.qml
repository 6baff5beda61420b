import QtQuick
import Lumora

// Nothing to show: the tray symbol over a message, centred in all the space given.
Item {
    id: root
    property string text

    Column {
        anchors.centerIn: parent
        width: Math.max(0, root.width - 60)
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tray"
            size: 36
            color: Theme.muted
            opacity: 0.5
        }
        Text {
            width: parent.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }
}
