import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.PlayerUi

// The shared volume and mute setting: the mute button, a slider and, unless
// `compact`, the volume text in a fixed box. `change` follows every change
// the user makes here, never one that comes from elsewhere.
Rectangle {
    id: root
    property QtObject vs: volume
    property bool compact: false
    signal change()

    readonly property color warning: Qt.rgba(229 / 255, 72 / 255, 77 / 255, 1)
    readonly property bool muted: vs ? vs.muted : false

    implicitWidth: row.implicitWidth + 4 + (compact ? 12 : 8)
    implicitHeight: compact ? 34 : 44
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, compact ? 0.65 : 0.55)

    Row {
        id: row
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        AbstractButton {
            objectName: "muteButton"
            width: root.compact ? 30 : 36
            height: width
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            Accessible.name: root.muted ? lang.tr["pl.unmute"] : lang.tr["pl.mute"]
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: Accessible.name
            contentItem: Icon {
                name: root.vs ? root.vs.icon : "speaker.wave.2.fill"
                size: root.compact ? 14 : 17
                font.weight: Font.DemiBold
                color: root.muted ? root.warning : Theme.text
            }
            onClicked: {
                root.vs.toggleMute()
                root.change()
            }
        }
        PlayerSlider {
            objectName: "volumeSlider"
            width: root.compact ? 90 : 120
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 1
            tint: "white"
            opacity: root.muted ? 0.45 : 1
            value: root.vs ? root.vs.volume : 0
            Accessible.name: lang.tr["pl.vol"]
            onMoved: {
                VolumeInput.set(root.vs, value)
                root.change()
            }
        }
        // The percentage with digits of equal width, in a box of its own.
        Item {
            visible: !root.compact
            width: 46
            height: label.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            EvenDigits {
                id: label
                objectName: "volumeLabel"
                text: root.vs ? root.vs.label : ""
                color: root.muted ? root.warning : Theme.soft
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
        }
    }
}
