import QtQuick
import QtQuick.Controls
import Lumora

// The bell of the home screen: opens the messages drawer; a red badge counts
// the unread messages (nothing at 0, "9+" from 10). With `ui` set (a
// MessagesUI) it shows that screen's count and opens its drawer.
AbstractButton {
    id: control
    property QtObject ui: null
    property int count: ui ? ui.unread : 0
    property string badge: ui ? ui.badge : (count >= 10 ? "9+" : count >= 1 ? String(count) : "")
    property real size: 44

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: false
    opacity: down ? 0.8 : 1
    Accessible.name: lang.tr["msg.title"]
    onClicked: if (ui) ui.open()

    background: Rectangle {
        radius: width / 2
        color: Theme.card
    }
    contentItem: Icon {
        name: "bell.fill"
        size: 17
        color: Theme.soft
    }
    Rectangle {
        objectName: "bellBadge"
        visible: control.count >= 1
        width: 20
        height: 20
        radius: 10
        x: control.width - width + 4
        y: -4
        color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
        border.width: 2
        border.color: Theme.bg
        Text {
            anchors.centerIn: parent
            text: control.badge
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            font.bold: true
        }
    }
}
