import QtQuick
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
        sourceSize: Qt.size(256, 256)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        visible: root.lit
    }
    HueSaturation {
        anchors.fill: parent
        source: picture
        visible: !root.lit
        saturation: -1
        lightness: root.dimLightness
        opacity: root.dimOpacity
        // Worked out once into a texture: a frame of the screen then only draws it.
        layer.enabled: visible
    }
}
