import QtQuick
import Qt5Compat.GraphicalEffects
import Lumora

// The blurred picture behind a detail page, fading into the background at
// the bottom. The picture is decoded small: the blur hides the detail.
Item {
    id: backdrop
    property string image

    Rectangle { anchors.fill: parent; color: Theme.bg }
    RemoteImage {
        id: picture
        anchors.fill: parent
        url: backdrop.image
        fallback: "photo"
        visible: false
        // A small decode keeps the blur cheap.
        layer.enabled: true
        layer.textureSize: Qt.size(Math.ceil(width / 8), Math.ceil(height / 8))
    }
    FastBlur {
        anchors.fill: parent
        source: picture
        radius: 40
        opacity: 0.35
        cached: true
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.3) }
            GradientStop { position: 1; color: Theme.bg }
        }
    }
}
