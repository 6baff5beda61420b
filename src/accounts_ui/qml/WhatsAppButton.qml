import QtQuick
import QtQuick.Controls
import Lumora

// The green chat button.
Button {
    id: control
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.bold: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: 46
    opacity: down ? 0.85 : 1
    hoverEnabled: false
    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Qt.rgba(6 / 255, 38 / 255, 15 / 255, 1)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.round(control.font.pixelSize * 0.7)
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 12
        color: Qt.rgba(37 / 255, 211 / 255, 102 / 255, 1)
    }
}
