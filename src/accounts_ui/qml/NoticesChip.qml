import QtQuick
import QtQuick.Controls
import Lumora

// The notices chip of the sign-in and accounts screens: opens the drawer.
// With `ui` set (a MessagesUI) it counts that screen's notices and opens its drawer.
AbstractButton {
    id: control
    property QtObject ui: null
    property int count: ui ? ui.count : 0

    hoverEnabled: false
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: down ? 0.8 : 1
    onClicked: if (ui) ui.open()

    contentItem: Row {
        spacing: 6
        Icon {
            name: "megaphone.fill"
            size: 13
            color: Theme.gold
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: lang.tr["msg.notices"] + " · " + control.count
            textFormat: Text.PlainText
            color: Theme.gold
            font.pixelSize: 13
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.cardOn
        border.width: 1
        border.color: Qt.rgba(1, 182 / 255, 30 / 255, 0.45)
    }
}
