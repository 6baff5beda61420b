import QtQuick
import Lumora

// The label of the styled buttons: an optional symbol, then the text, centred.
Row {
    id: root
    property string text
    property string iconName
    property color color: Theme.text
    property font font

    spacing: 8
    Icon {
        visible: root.iconName !== ""
        name: root.iconName
        size: root.font.pixelSize
        color: root.color
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        visible: root.text !== ""
        text: root.text
        color: root.color
        font: root.font
        textFormat: Text.PlainText
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
    }
}
