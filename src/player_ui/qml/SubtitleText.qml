import QtQuick
import Qt5Compat.GraphicalEffects
import Lumora
import Lumora.PlayerUi

// One subtitle cue in the chosen size and style, drawn verbatim: centred
// lines 2 pt apart, wrapped to the width the host gives. Styles: classic
// (white, shadow), yellow (shadow), boxed (white on a dark box), outline
// (white over four black copies 1.3 pt off to each side).
Item {
    id: root
    property string text
    property int size: 1
    property int style: 0
    property real textScale: 1

    readonly property real fontSize: PlayerFormat.subtitleFontSize(size, textScale)
    readonly property int look: PlayerFormat.subtitleStyle(style)
    readonly property bool boxed: look === 2
    readonly property real padX: boxed ? 12 : 0
    readonly property real padY: boxed ? 4 : 0
    readonly property real textWidth: Math.max(0, Math.min(main.implicitWidth, width - 2 * padX))

    implicitWidth: main.implicitWidth + 2 * padX
    implicitHeight: main.height + 2 * padY

    FontMetrics {
        id: metrics
        font: main.font
    }

    component Cue: Text {
        text: root.text
        textFormat: Text.PlainText
        width: root.textWidth
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: root.fontSize
        font.weight: Font.DemiBold
        lineHeightMode: Text.FixedHeight
        lineHeight: metrics.height + 2
    }

    Rectangle {
        visible: root.boxed
        anchors.centerIn: main
        width: main.contentWidth + 2 * root.padX
        height: main.height + 2 * root.padY
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.72)
    }

    // The outline: four black copies, one axis each, behind the white text.
    Repeater {
        model: root.look === 3 ? [[-1.3, 0], [1.3, 0], [0, -1.3], [0, 1.3]] : []
        Cue {
            x: main.x + modelData[0]
            y: main.y + modelData[1]
            color: "black"
        }
    }

    Cue {
        id: main
        objectName: "cueText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.padY
        color: root.look === 1 ? Qt.rgba(1, 225 / 255, 77 / 255, 1) : "white"
        layer.enabled: root.look <= 1 && root.text !== ""
        layer.effect: DropShadow {
            color: Qt.rgba(0, 0, 0, 0.9)
            radius: 2
            samples: 5
            horizontalOffset: 0
            verticalOffset: 2
            transparentBorder: true
        }
    }
}
