import QtQuick
import Lumora

// The logo with the operator's web address under it.
Column {
    id: header
    property real logoWidth: 230
    spacing: 8

    LogoImage {
        anchors.horizontalCenter: parent.horizontalCenter
        logoWidth: header.logoWidth
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: app.webAddress || ""
        textFormat: Text.PlainText
        color: Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
    }
}
