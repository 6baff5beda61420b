import QtQuick
import Qt5Compat.GraphicalEffects
import Lumora
import Lumora.Home

// The intro: the logo assembled from its pieces, the web address under it, a
// light sweeping across the logo, then a fade. The script (C++) sets the
// values at their times; the animations here carry them.
Item {
    id: view
    objectName: "introView"
    readonly property IntroScript script: viewModels.makeIntro(view)

    // The logo's width and the canvas unit: 785 x 496 canvas units.
    readonly property real logoW: Math.min(0.62 * width, 470)
    readonly property real k: logoW / 785
    readonly property real logoH: 496 * k

    Accessible.role: Accessible.Graphic
    Accessible.name: "Lumora"

    Component.onCompleted: {
        script.start()
        Qt.callLater(() => { shineEffect.active = true })
    }
    // Gone before the end: the rest happens at once (the app state acts only once).
    Component.onDestruction: script.cancel()

    // Springs, approximated: a back-out curve about as long as the spring takes
    // to settle, overshooting as much as the spring's damping lets it.
    component Spring: NumberAnimation {
        property real response: 0.5
        property real damping: 0.7
        duration: response * 1400
        easing.type: Easing.OutBack
        easing.overshoot: 17 * Math.exp(-Math.PI * damping / Math.sqrt(1 - damping * damping))
    }

    component Piece: Image {
        property real cx
        property real cy
        property real w
        property real h
        property string piece
        x: (cx - w / 2) * view.k
        y: (cy - h / 2) * view.k
        width: w * view.k
        height: h * view.k
        source: "qrc:/Lumora/Home/assets/intro/" + piece + ".png"
        smooth: true
        mipmap: true
        // Read on a worker thread: the intro's first picture (the glow) does
        // not wait for them, and every piece is in long before it grows.
        asynchronous: true
        // Shown once: the pictures go with the intro instead of waiting in
        // the picture cache (with their textures) for a use that never comes.
        cache: false
    }

    Item {
        id: content
        anchors.fill: parent
        opacity: view.script.fadeOut
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InQuad } }

        // The glow behind the logo (the window shows the same one, in the
        // same place, until the intro is in).
        IntroGlow {
            anchors.centerIn: parent
            viewWidth: view.width
        }

        Column {
            anchors.centerIn: parent
            spacing: 24

            Item {
                id: logo
                width: view.logoW
                height: view.logoH

                // The assembled logo; it is also where the light shows.
                Item {
                    id: pieces
                    anchors.fill: parent
                    // The pulse ring around the play mark.
                    Rectangle {
                        property real lift: 0.2 * view.logoH * view.script.playLift
                        width: 133 * view.k
                        height: width
                        radius: width / 2
                        x: 393.5 * view.k - width / 2
                        y: 151.5 * view.k - height / 2 + lift
                        color: "transparent"
                        border.color: Theme.primary
                        border.width: 3
                        scale: view.script.pulse ? 4 : 0.6
                        opacity: view.script.pulse ? 0 : view.script.playScale > 0 ? 0.7 : 0
                        Behavior on scale { NumberAnimation { duration: 1000; easing.type: Easing.OutQuad } }
                        Behavior on opacity { NumberAnimation { duration: view.script.pulse ? 1000 : 450; easing.type: Easing.OutQuad } }
                        Behavior on lift { Spring { response: 0.6; damping: 0.75 } }
                    }

                    Piece {
                        id: g1
                        piece: "piece_g1"; cx: 132.5; cy: 145; w: 265; h: 290
                        property real slide: 1 - view.script.sides
                        transform: Translate { x: -1.8 * g1.slide * 265 * view.k }
                        opacity: view.script.sides
                        Behavior on slide { Spring { response: 0.5; damping: 0.7 } }
                        Behavior on opacity { Spring { response: 0.5; damping: 0.7; easing.type: Easing.OutQuad } }
                    }
                    Piece {
                        id: g3
                        piece: "piece_g3"; cx: 654; cy: 145; w: 262; h: 290
                        property real slide: 1 - view.script.sides
                        transform: Translate { x: 1.8 * g3.slide * 262 * view.k }
                        opacity: view.script.sides
                        Behavior on slide { Spring { response: 0.5; damping: 0.7 } }
                        Behavior on opacity { Spring { response: 0.5; damping: 0.7; easing.type: Easing.OutQuad } }
                    }
                    Piece {
                        piece: "piece_g2"; cx: 393.5; cy: 157; w: 261; h: 266
                        property real grow: view.script.ring
                        scale: 0.3 + 0.7 * grow
                        opacity: Math.min(grow, 1)
                        Behavior on grow { Spring { response: 0.45; damping: 0.6 } }
                    }
                    Repeater {
                        model: [
                            { piece: "piece_w1", cx: 113, w: 212 },
                            { piece: "piece_w2", cx: 279.5, w: 171 },
                            { piece: "piece_w3", cx: 460.5, w: 225 },
                            { piece: "piece_w4", cx: 672.5, w: 215 }
                        ]
                        Piece {
                            required property var modelData
                            required property int index
                            piece: modelData.piece; cx: modelData.cx; cy: 396; w: modelData.w; h: 200
                            property real grow: view.script.letters[index]
                            scale: Math.max(grow, 0)
                            opacity: Math.min(1.5 * grow, 1)
                            Behavior on grow { Spring { response: 0.35; damping: 0.5 } }
                        }
                    }
                    Piece {
                        id: playPiece
                        piece: "piece_play"; cx: 393.5; cy: 151.5; w: 133; h: 133
                        property real pop: view.script.playScale
                        property real lift: view.script.playLift
                        scale: pop * (1 + 0.9 * lift)
                        transform: Translate { y: 0.2 * view.logoH * playPiece.lift }
                        Behavior on pop { Spring { response: 0.45; damping: 0.55 } }
                        Behavior on lift { Spring { response: 0.6; damping: 0.75 } }
                    }
                }

                // The light: a band crossing the logo, seen only where the pieces have pixels.
                Item {
                    id: sweep
                    anchors.fill: parent
                    visible: false
                    property real shine: view.script.shine
                    Behavior on shine { NumberAnimation { duration: 850; easing.type: Easing.InOutQuad } }
                    Rectangle {
                        width: 0.35 * view.logoW
                        height: parent.height
                        x: (parent.width - width) / 2 + sweep.shine * view.logoW
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.85) }
                            GradientStop { position: 1; color: "transparent" }
                        }
                    }
                }
                // The pieces' shape in the light's colour, seen through the
                // band: the same picture as the band masked by the pieces.
                // Drawn this way round, the layer the pieces are drawn into is
                // the effect's first picture, not its mask: the software
                // renderer keeps every picture drawn into a mask's layer (here
                // the pieces, 9 MB) long after the intro has gone. Made in the
                // background (from the next turn of the event loop, so that the
                // making is not part of the intro's own) between frames: the
                // light crosses seconds after the first picture, which need
                // not wait for the effects.
                Loader {
                    id: shineEffect
                    anchors.fill: parent
                    asynchronous: true
                    active: false
                    sourceComponent: ColorOverlay {
                        visible: sweep.shine > -1.2 && sweep.shine < 1.2
                        source: pieces
                        color: "white"
                        layer.enabled: visible
                        layer.effect: OpacityMask { maskSource: sweep }
                    }
                }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: app.webAddress || ""
                textFormat: Text.PlainText
                color: Theme.soft
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                font.letterSpacing: 1.6
                opacity: view.script.web
                Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
            }
        }
    }
}
