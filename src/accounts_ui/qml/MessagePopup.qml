import QtQuick
import QtQuick.Layouts
import Lumora

// The modal that walks through the queued messages one at a time.
Item {
    id: popup
    required property QtObject ui
    property bool shown: false

    objectName: "messagePopup"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    // Blocks the screen below; a tap does nothing.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(8 / 255, 4 / 255, 16 / 255, 0.72)
        MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: function (w) { w.accepted = true } }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 40)
        height: column.implicitHeight + 44
        radius: 20
        color: Theme.cardOn
        border.width: 1
        border.color: Qt.rgba(1, 182 / 255, 30 / 255, 0.45)

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 22 }
            spacing: 14
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon { name: "megaphone.fill"; size: 14; color: Theme.gold }
                Text {
                    Layout.fillWidth: true
                    text: popup.ui.popupTag.toUpperCase()
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.gold
                    font.pixelSize: 12
                    font.bold: true
                }
                RoundIconButton {
                    objectName: "popupClose"
                    text: lang.tr["msg.close"]
                    onClicked: popup.ui.done()
                }
            }
            Text {
                objectName: "popupText"
                Layout.fillWidth: true
                text: popup.ui.popupText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: 17
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "popupFooter"
                    Layout.fillWidth: true
                    text: popup.ui.popupFooter
                    textFormat: Text.PlainText
                    color: Theme.muted
                    font.pixelSize: 13
                }
                PrimaryButton {
                    objectName: "popupNext"
                    text: popup.ui.popupLast ? lang.tr["msg.ok"] : lang.tr["msg.next"]
                    onClicked: popup.ui.next()
                }
            }
        }
    }
}
