import QtQuick
import Lumora

// The intro's glow behind the logo, for a view `viewWidth` wide: a disc of
// the accent colour fading out, painted once and drawn scaled.
Image {
    property real viewWidth: 0

    width: 1.2 * Math.min(0.62 * viewWidth, 470) + 220
    height: width
    sourceSize: Qt.size(512, 512)
    source: "image://introglow/" + Theme.primary.toString().slice(1)
    opacity: 0.4
    smooth: true
    // Shown once: the picture goes with the intro.
    cache: false
}
