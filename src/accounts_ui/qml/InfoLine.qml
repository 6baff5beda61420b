import QtQuick
import QtQuick.Layouts
import Lumora

// "Label: value", the value bold in its colour; a long value wraps beside the label.
RowLayout {
    property string label
    property string value
    property color valueColor: Theme.text

    Layout.fillWidth: true
    spacing: 0
    Text {
        Layout.alignment: Qt.AlignTop
        text: parent.label + ": "
        textFormat: Text.PlainText
        color: Theme.muted
        font.pixelSize: 15
    }
    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        text: parent.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: parent.valueColor
        font.pixelSize: 15
        font.bold: true
    }
}
