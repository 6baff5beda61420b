import QtQuick
import QtQuick.Controls
import Lumora

// "Back" on a capsule, at the top leading corner of a detail page.
Button {
    id: back
    objectName: "backButton"
    x: 16
    y: 16
    leftPadding: 14
    rightPadding: 14
    topPadding: 9
    bottomPadding: 9
    hoverEnabled: false
    contentItem: Row {
        spacing: 6
        Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.left"; size: 15; color: Theme.text }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: lang.tr["vod.back"]
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.9)
    }
}
