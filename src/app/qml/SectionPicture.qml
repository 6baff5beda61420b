import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Lumora

// A section's picture (icon_live, icon_movies, icon_series), lit or dimmed:
// dimmed is grey, darker and half transparent.
Item {
    id: root
    property string section
    property bool lit: true
    // The dimmed look's brightness change and opacity.
    property real dimLightness: -0.35
    property real dimOpacity: 0.55

    Image {
        id: picture
        anchors.fill: parent
        source: root.section !== "" ? "qrc:/Lumora/assets/sections/icon_" + root.section + ".png" : ""
        // Decoded at the size drawn (the asset is 256 x 256), so it needs no mipmaps.
        sourceSize: Qt.size(Math.min(256, Math.max(16, Math.ceil(width * Screen.devicePixelRatio))),
                            Math.min(256, Math.max(16, Math.ceil(height * Screen.devicePixelRatio))))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: root.lit
    }
    // Made only while dimmed: a lit picture keeps no effect, no offscreen
    // copies of itself and no program of the renderer for it.
    Loader {
        anchors.fill: parent
        active: !root.lit
        sourceComponent: HueSaturation {
            source: picture
            saturation: -1
            lightness: root.dimLightness
            opacity: root.dimOpacity
            // Worked out once into a texture: a frame of the screen then only draws it.
            layer.enabled: true
        }
    }
}
