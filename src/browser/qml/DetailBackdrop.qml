import QtQuick
import Qt5Compat.GraphicalEffects
import Lumora

// The blurred picture behind a detail page, fading into the background at
// the bottom. The picture is decoded small: the blur hides the detail.
Item {
    id: backdrop
    objectName: "detailBackdrop"
    property string image
    readonly property bool loaded: picture.loaded

    Rectangle { anchors.fill: parent; color: Theme.bg }
    // Drawn only into the texture below (hideSource), never on screen. Not
    // hidden with `visible: false`: a hidden picture is not drawn into a
    // texture either, and the blur of nothing left the page plain.
    RemoteImage {
        id: picture
        anchors.fill: parent
        url: backdrop.image
        fallback: "photo"
    }
    // The picture drawn small keeps the blur cheap.
    ShaderEffectSource {
        id: small
        anchors.fill: parent
        sourceItem: picture
        hideSource: true
        visible: false
        textureSize: Qt.size(Math.max(1, Math.ceil(width / 8)), Math.max(1, Math.ceil(height / 8)))
    }
    FastBlur {
        objectName: "backdropBlur"
        anchors.fill: parent
        source: small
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
