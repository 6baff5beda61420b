import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.PlayerUi

// The player's controls: the top bar, the centre row and the bottom block
// (on-demand time row and volume, or the live programme, volume and
// favourite). Only the time row follows the playback clock; the programme
// bar follows the wall clock through the view model.
Item {
    id: root
    required property PlayerViewModel vm
    readonly property var ctl: vm.ctl
    readonly property var item: ctl.item
    readonly property bool live: item.isLive
    readonly property color liveRed: Qt.rgba(229 / 255, 72 / 255, 77 / 255, 1)

    // ---- top bar ---------------------------------------------------------------
    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: topRow.implicitHeight + 60
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
            GradientStop { position: 1; color: "transparent" }
        }
        RowLayout {
            id: topRow
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors { leftMargin: 24; rightMargin: 24; topMargin: 20 }
            spacing: 14
            RoundBtn {
                objectName: "exitButton"
                iconName: "chevron.left"
                label: lang.tr["pl.exit"]
                onClicked: root.vm.exit()
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    visible: root.item.subtitle !== ""
                    text: root.item.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.soft
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    objectName: "playerTitle"
                    Layout.fillWidth: true
                    text: root.item.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                }
            }
            PillBtn {
                objectName: "panelPill"
                visible: !root.live || root.item.channelCount > 0
                iconName: root.live ? "list.bullet" : "captions.bubble"
                text: root.live ? lang.tr["pl.channels"] : lang.tr["pl.audioSubs"]
                on: root.vm.panel === (root.live ? PlayerViewModel.Chans : PlayerViewModel.Subs)
                onClicked: root.vm.toggle(root.live ? PlayerViewModel.Chans : PlayerViewModel.Subs)
            }
            PillBtn {
                objectName: "aspectPill"
                iconName: "rectangle.arrowtriangle.2.outward"
                text: root.vm.aspectName
                onClicked: root.vm.cycleAspect()
            }
            RoundBtn {
                objectName: "fullButton"
                iconName: root.vm.isFull ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right"
                label: root.vm.isFull ? lang.tr["pl.fullOff"] : lang.tr["pl.full"]
                help: true
                onClicked: root.vm.toggleFull()
            }
            RoundBtn {
                objectName: "moreButton"
                iconName: "ellipsis"
                label: lang.tr["pl.more"]
                onClicked: root.vm.toggle(PlayerViewModel.More)
            }
        }
    }

    // ---- centre row: 65 below the middle of the room between the bars ----------
    Row {
        id: centre
        x: (root.width - width) / 2
        y: topRow.y + topRow.height + 40 + (bottomBlock.y - (topRow.y + topRow.height + 40)) / 2 + 65 - height / 2
        spacing: 36
        readonly property bool zapping: root.live && root.item.channelCount >= 2
        RoundBtn {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.live || centre.zapping
            size: 56
            iconName: root.live ? "chevron.up" : "gobackward.10"
            inner: root.live ? "" : "10"
            label: root.live ? "Canal anterior" : "-10"
            onClicked: root.live ? root.vm.zap(-1) : root.vm.skip(-10)
        }
        AbstractButton {
            objectName: "playPause"
            width: 76
            height: 76
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: root.ctl.isPlaying ? "pause" : "play"
            contentItem: Icon {
                name: root.ctl.isPlaying ? "pause.fill" : "play.fill"
                size: 30
                font.bold: true
                color: Theme.bg
            }
            background: Rectangle { radius: width / 2; color: Theme.text }
            onClicked: {
                root.ctl.togglePlay()
                root.vm.bump()
            }
        }
        RoundBtn {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.live || centre.zapping
            size: 56
            iconName: root.live ? "chevron.down" : "goforward.10"
            inner: root.live ? "" : "10"
            flipSymbol: !root.live
            label: root.live ? "Canal siguiente" : "+10"
            onClicked: root.live ? root.vm.zap(1) : root.vm.skip(10)
        }
    }

    // ---- bottom block --------------------------------------------------------------
    Rectangle {
        id: bottomBlock
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: bottomColumn.implicitHeight + 64
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }
        ColumnLayout {
            id: bottomColumn
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            anchors { leftMargin: 24; rightMargin: 24; bottomMargin: 24 }
            spacing: 12

            // On demand: the time row (the only part that follows the clock), then volume and next.
            ClockReader {
                id: reader
                objectName: "timeRow"
                visible: !root.live
                Layout.fillWidth: true
                clock: root.live ? null : root.vm.clock
                readonly property real shown: root.vm.scrub !== undefined ? root.vm.scrub : time
                RowLayout {
                    width: reader.width
                    spacing: 14
                    // Both times keep their width as the digits change, so the slider between them stays put.
                    Item {
                        Layout.minimumWidth: 56
                        implicitWidth: elapsed.implicitWidth
                        implicitHeight: elapsed.implicitHeight
                        EvenDigits {
                            id: elapsed
                            objectName: "elapsed"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: PlayerFormat.hms(reader.shown)
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    PlayerSlider {
                        objectName: "positionSlider"
                        Layout.fillWidth: true
                        from: 0
                        to: Math.max(reader.duration, 1)
                        value: reader.shown
                        onPressedChanged: pressed ? root.vm.scrubStart() : root.vm.scrubEnd()
                        onMoved: root.vm.scrubTo(value)
                    }
                    Item {
                        Layout.minimumWidth: 56
                        implicitWidth: remaining.implicitWidth
                        implicitHeight: remaining.implicitHeight
                        EvenDigits {
                            id: remaining
                            objectName: "remaining"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "-" + PlayerFormat.hms(Math.max(0, reader.duration - reader.shown))
                            color: Theme.soft
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            RowLayout {
                visible: !root.live
                Layout.fillWidth: true
                VolumeControl { onChange: root.vm.bump() }
                Item { Layout.fillWidth: true }
                PillBtn {
                    visible: root.item.hasNext
                    iconName: "forward.end.fill"
                    text: lang.tr["pl.next"]
                    onClicked: root.vm.playNext()
                }
            }

            // Live: the badge and the current programme, its progress, then volume and favourite.
            RowLayout {
                visible: root.live
                Layout.fillWidth: true
                spacing: 14
                Rectangle {
                    implicitWidth: badge.implicitWidth + 20
                    implicitHeight: badge.implicitHeight + 8
                    radius: 6
                    color: root.liveRed
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: lang.tr["live.live"]
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.Black
                    }
                }
                Text {
                    objectName: "programmeTitle"
                    visible: root.vm.programmeTitle !== ""
                    Layout.maximumWidth: root.width / 2
                    text: root.vm.programmeTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                Text {
                    visible: root.vm.programmeTitle !== ""
                    text: root.vm.programmeTimes
                    textFormat: Text.PlainText
                    color: Theme.soft
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Item { Layout.fillWidth: true }
            }
            Rectangle {
                objectName: "programmeBar"
                visible: root.live && root.vm.epg.length > 0
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: Qt.rgba(245 / 255, 240 / 255, 1, 0.18)
                Rectangle {
                    height: parent.height
                    radius: 3
                    color: root.liveRed
                    // The view model moves it on with the clock; in whole
                    // pixels, so a step under a pixel draws nothing.
                    width: Math.round(parent.width * root.vm.programmeProgress)
                }
            }
            RowLayout {
                visible: root.live
                spacing: 10
                VolumeControl { onChange: root.vm.bump() }
                PillBtn {
                    objectName: "favPill"
                    iconName: root.vm.isFav ? "star.fill" : "star"
                    text: root.vm.isFav ? lang.tr["fav.on"] : lang.tr["fav.add"]
                    onClicked: root.vm.toggleFav()
                }
            }
        }
    }
}
