import QtQuick
import QtQuick.Controls
import Lumora

// Told once when the app's changes stop reaching the disk (see SaveStatus):
// a bar at the bottom of the window until the user closes it.
Rectangle {
    id: notice
    objectName: "saveNotice"
    visible: saves.notice
    implicitWidth: Math.min(parent ? parent.width - 40 : 640, row.implicitWidth + 32)
    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: Theme.danger

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 14
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.circle.fill"
            size: 16
            color: Theme.danger
        }
        Text {
            objectName: "saveNoticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, notice.parent ? notice.parent.width - 200 : 560)
            text: lang.tr["save.failed"]
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.text
        }
        GhostButton {
            objectName: "saveNoticeClose"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 34
            text: lang.tr["msg.close"]
            onClicked: saves.dismiss()
        }
    }
}
