import QtQuick
import QtQuick.Layouts
import Lumora

// A labelled input box: the caption above, the content (icon, text field,
// buttons) in a rounded box that turns red with `error`. A tap anywhere in
// the box runs `tapped`.
Column {
    id: field
    property string label
    property bool error: false
    default property alias content: row.data
    signal tapped()
    spacing: 6

    Text {
        text: field.label
        textFormat: Text.PlainText
        color: Theme.soft
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: field.width
        height: Math.max(50, row.implicitHeight)
        radius: 12
        color: Theme.card
        border.width: 1
        border.color: field.error ? Theme.danger : Theme.line

        MouseArea {
            anchors.fill: parent
            onClicked: field.tapped()
        }
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 8
        }
    }
}
