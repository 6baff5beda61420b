import QtQuick
import QtQuick.Layouts
import Lumora

// One figure of the result: label, value and its level word.
Rectangle {
    property string label
    property string value
    property string level
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: Theme.card
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        Text { text: parent.parent.label; textFormat: Text.PlainText; color: Theme.text; font.pixelSize: 14 }
        Item { Layout.fillWidth: true }
        Text { text: parent.parent.value; textFormat: Text.PlainText; color: Theme.muted; font.pixelSize: 13 }
        Text {
            text: lang.tr["sp.lv." + parent.parent.level]
            textFormat: Text.PlainText
            color: LevelColors.level(parent.parent.level)
            font.pixelSize: 14
            font.bold: true
        }
    }
}
