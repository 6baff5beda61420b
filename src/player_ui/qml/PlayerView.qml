import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Playback
import Lumora.PlayerUi

// The full-window player. The host lays it over its screen while it has an
// item and removes it on `close`:
//
//   PlayerView { item: slot.item; engine: app.engineRaw; onClose: slot.item = null }
//
// The player makes its controller once, from `item` and `engine` as they are
// when it is completed, and stops it when it closes or is destroyed.
Item {
    id: root
    property var item
    property int engine: 0
    signal close()

    // The view model (and its controller), made once.
    property PlayerViewModel vm: null
    readonly property var ctl: vm ? vm.ctl : null

    // The sleep timer ended this player's playback (the host keeps it stopped).
    readonly property bool sleepEnded: vm !== null && vm.ctl.sleepFired

    Component.onCompleted: {
        vm = viewModels.makePlayer(item, engine, root)
        vm.closeRequested.connect(root.close)
        vm.start()
        // The keyboard is the player's from the start: a search field left
        // with the focus under it must not take the player's keys.
        root.forceActiveFocus()
    }
    Component.onDestruction: if (vm) vm.finish()

    // 1. Black under everything; the pointer does not reach the screen under
    // the player (no rail opening, no tooltip showing through).
    Rectangle { anchors.fill: parent; color: "black" }
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }

    Loader {
        anchors.fill: parent
        active: root.vm !== null
        sourceComponent: Item {
            id: screen
            readonly property PlayerViewModel vm: root.vm

            // 2. The video. The black under it is the player's own (1.): the
            // surface draws no second one under every picture.
            PlayerSurface {
                objectName: "playerSurface"
                anchors.fill: parent
                color: "transparent"
                ctl: screen.vm.ctl
            }

            // 3. The tap catcher.
            MouseArea {
                objectName: "tapCatcher"
                anchors.fill: parent
                onClicked: screen.vm.tap()
            }

            // 4. Subtitles; they take no clicks.
            SubtitleText {
                objectName: "subtitles"
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: screen.vm.ui ? 150 : 50
                Behavior on anchors.bottomMargin { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                width: parent.width - 120
                text: screen.vm.ctl.cue
                size: screen.vm.ctl.subSize
                style: screen.vm.ctl.subStyle
                textScale: 1
            }

            // 5. The controls, faded in and out.
            PlayerControls {
                objectName: "controls"
                anchors.fill: parent
                vm: screen.vm
                opacity: screen.vm.controlsShown ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }

            // 6. What the controller is doing when it is not simply playing.
            StatusOverlay {
                anchors.fill: parent
                vm: screen.vm
            }

            // 7. The next-episode card, only while it is offered.
            Loader {
                objectName: "nextCardLayer"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 24
                anchors.bottomMargin: 130
                active: screen.vm.showNext
                sourceComponent: NextCard { vm: screen.vm }
            }

            // 8. The side panel, sliding in from the right.
            SidePanel {
                id: panel
                objectName: "sidePanel"
                vm: screen.vm
                height: parent.height
                readonly property bool open: screen.vm.panel !== PlayerViewModel.None
                x: open ? parent.width - width : parent.width
                opacity: open ? 1 : 0
                visible: opacity > 0
                Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }

            // 9. The toast; it takes no clicks.
            Rectangle {
                objectName: "toast"
                visible: screen.vm.toast !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                y: 90
                width: toastText.implicitWidth + 32
                height: toastText.implicitHeight + 20
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.75)
                Text {
                    id: toastText
                    anchors.centerIn: parent
                    text: screen.vm.toast
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }

            // Every pointer move over the player brings the controls back.
            HoverHandler {
                onPointChanged: screen.vm.pointerAt(point.position.x, point.position.y)
            }

            KeyCatcher {
                onKeySpace: screen.vm.togglePlay()
                onKeyLeft: screen.vm.seekBy(-10)
                onKeyRight: screen.vm.seekBy(10)
                onKeyUp: screen.vm.volumeStep(0.1)
                onKeyDown: screen.vm.volumeStep(-0.1)
                onKeyMute: screen.vm.toggleMute()
                onKeyFull: screen.vm.toggleFull()
            }

            // Escape is the exit button's key, also while a panel is open,
            // but not while the connection test lies over the player: the
            // topmost layer takes it.
            Shortcut {
                sequence: "Esc"
                enabled: !app.speedTest
                onActivated: screen.vm.exit()
            }
        }
    }
}
