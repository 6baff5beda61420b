import QtQuick
import Lumora

// The product logo. Give `logoWidth` or `logoHeight` (points), or neither for
// a logo 40 points high; the width wins when both are given. The logo keeps
// its proportion and is drawn from the smallest sharp enough asset.
Item {
    id: root
    property var logoWidth
    property var logoHeight

    readonly property var frame: LogoSizing.frame(logoWidth, logoHeight)
    readonly property string asset: frame.asset

    implicitWidth: frame.width
    implicitHeight: frame.height

    Image {
        anchors.centerIn: parent
        width: root.frame.width
        height: root.frame.height
        source: root.frame.source
        fillMode: Image.PreserveAspectFit
        // The asset is at most a step of the ladder larger than drawn: no
        // mipmaps (they would hold the picture a second time).
        smooth: true
        antialiasing: false
    }
}
