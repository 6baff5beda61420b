import QtQuick
import QtQuick.Layouts
import Lumora

// One message of the drawer; a new one (unread when the drawer opened) is
// highlighted and marked.
Rectangle {
    id: row
    required property var modelData
    readonly property bool isNew: modelData.isNew
    signal remove(var id)

    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: isNew ? Theme.cardOn : Theme.card
    border.width: 1
    border.color: isNew ? Qt.rgba(1, 182 / 255, 30 / 255, 0.45) : Theme.line2

    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        anchors.topMargin: 12
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6
            Text {
                Layout.fillWidth: true
                text: row.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: row.isNew ? Theme.text : Theme.soft
                font.pixelSize: 14
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.line
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.muted
                    font.pixelSize: 11
                }
                Text {
                    visible: row.isNew
                    text: lang.tr["msg.new"]
                    textFormat: Text.PlainText
                    color: Theme.gold
                    font.pixelSize: 11
                    font.bold: true
                }
            }
        }
        RoundIconButton {
            Layout.alignment: Qt.AlignTop
            objectName: "rowDelete"
            text: lang.tr["msg.delete"]
            side: 28
            iconSize: 11
            iconColor: Theme.muted
            onClicked: row.remove(row.modelData.id)
        }
    }
}
