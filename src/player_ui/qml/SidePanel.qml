import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.PlayerUi

// The open side panel of the player: audio and subtitles, more options
// (engine and sleep timer), or the channel list. 380 wide, full height,
// against the right edge.
Rectangle {
    id: root
    required property PlayerViewModel vm
    readonly property var ctl: vm.ctl
    readonly property int panel: vm.panel

    width: 380
    color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.96)
    // Clicks on the panel stay on the panel.
    MouseArea { anchors.fill: parent }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.line
    }

    // ---- the builders the panels share -------------------------------------
    component Heading: Text {
        property string key
        Layout.topMargin: 8
        text: (lang.tr[key] || "").toUpperCase()
        textFormat: Text.PlainText
        color: Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 0.8
    }

    component PanelRow: AbstractButton {
        id: rowButton
        property bool on: false
        Layout.fillWidth: true
        implicitHeight: 44
        Accessible.name: text
        contentItem: RowLayout {
            Text {
                Layout.fillWidth: true
                leftPadding: 12
                text: rowButton.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            Icon {
                Layout.rightMargin: 12
                visible: rowButton.on
                name: "checkmark"
                size: 15
                color: Theme.gold
            }
        }
        background: Rectangle {
            radius: 10
            color: rowButton.on ? Theme.cardOn : "transparent"
        }
    }

    component Chips: Row {
        id: chips
        property var titles: []
        property int sel: 0
        signal pick(int index)
        spacing: 8
        Repeater {
            model: chips.titles
            AbstractButton {
                id: chip
                required property int index
                required property string modelData
                readonly property bool selected: index === chips.sel
                implicitWidth: chipText.implicitWidth + 24
                implicitHeight: 38
                onClicked: chips.pick(index)
                contentItem: Text {
                    id: chipText
                    text: chip.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: chip.selected ? "white" : Theme.soft
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                background: Rectangle {
                    radius: height / 2
                    color: chip.selected ? Theme.primary : "transparent"
                    border.width: chip.selected ? 0 : 1
                    border.color: Theme.line
                }
            }
        }
    }

    component Picker: LumMenu {
        id: picker
        property string symbol
        property string current
        property var entries: []
        property var choose: function (index) {}
        items: entries.map((title, i) => ({ title: title, action: () => picker.choose(i) }))
        Rectangle {
            width: 330
            height: 48
            radius: 12
            color: Theme.card
            border.color: Theme.line
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                Icon { name: picker.symbol; size: 15; color: Theme.gold }
                Text {
                    Layout.fillWidth: true
                    text: picker.current
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Icon { name: "chevron.up.chevron.down"; size: 12; font.bold: true; color: Theme.muted }
            }
        }
    }

    // ---- the container -----------------------------------------------------
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            Text {
                text: root.panel === PlayerViewModel.Subs ? lang.tr["pl.audioSubs"]
                    : root.panel === PlayerViewModel.Chans ? lang.tr["pl.channels"] : lang.tr["pl.more"]
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "panelClose"
                implicitWidth: 34
                implicitHeight: 34
                contentItem: Icon { name: "xmark"; color: Theme.soft }
                onClicked: root.vm.panel = PlayerViewModel.None
            }
        }

        // The channel list of a live item: one row per channel, made as it scrolls into view.
        ListView {
            id: channelList
            objectName: "channelList"
            visible: root.panel === PlayerViewModel.Chans
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: visible ? root.vm.channelRows : []
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            onVisibleChanged: if (visible) positionViewAtIndex(Math.max(0, root.vm.channelIndex), ListView.Center)
            delegate: PanelRow {
                required property int index
                required property string modelData
                width: ListView.view.width - 12
                text: modelData
                on: index === root.vm.channelIndex
                onClicked: root.vm.chooseChannel(index)
            }
        }

        ScrollView {
            id: scroll
            visible: root.panel !== PlayerViewModel.Chans
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 6

                // Audio and subtitles
                ColumnLayout {
                    visible: root.panel === PlayerViewModel.Subs
                    Layout.fillWidth: true
                    spacing: 6
                    Heading { key: "vod.audio" }
                    Text {
                        visible: root.vm.audioEntries.length === 0
                        leftPadding: 12
                        rightPadding: 12
                        text: "\u2014"
                        color: Theme.muted
                        font.family: Theme.fontFamily
                    }
                    Picker {
                        visible: root.vm.audioEntries.length > 0
                        symbol: "speaker.wave.2.fill"
                        current: root.vm.audioTitle
                        entries: root.vm.audioEntries
                        choose: (i) => root.ctl.selectAudio(i)
                    }
                    Heading { key: "vod.subs" }
                    Picker {
                        objectName: "subsPicker"
                        symbol: "captions.bubble.fill"
                        current: root.vm.subTitle
                        entries: root.vm.subEntries
                        choose: (i) => root.ctl.selectSub(i - 1, true)
                    }
                    Rectangle {
                        visible: root.ctl.moreInVLC
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: offer.implicitHeight + 24
                        radius: 12
                        color: Qt.rgba(1, 210 / 255, 122 / 255, 0.08)
                        border.color: Qt.rgba(1, 210 / 255, 122 / 255, 0.35)
                        ColumnLayout {
                            id: offer
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Icon {
                                    objectName: "vlcOfferSymbol"
                                    Layout.alignment: Qt.AlignTop
                                    name: "info.circle.fill"
                                    size: 14
                                    color: Theme.gold2
                                }
                                Text {
                                    objectName: "vlcOfferText"
                                    Layout.fillWidth: true
                                    text: lang.tr["pl.moreVLC"]
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: Theme.gold2
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: lang.tr["pl.sameSecond"]
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.soft
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                            }
                            PrimaryButton {
                                Layout.fillWidth: true
                                text: lang.tr["pl.toVLC"]
                                onClicked: root.vm.continueInVLC()
                            }
                        }
                    }
                    Heading { key: "pl.size" }
                    Chips {
                        titles: [lang.tr["pl.sz0"], lang.tr["pl.sz1"], lang.tr["pl.sz2"], lang.tr["pl.sz3"]]
                        sel: root.ctl.subSize
                        onPick: (i) => root.ctl.subSize = i
                    }
                    Heading { key: "pl.style" }
                    Chips {
                        titles: [lang.tr["pl.st0"], lang.tr["pl.st1"], lang.tr["pl.st2"], lang.tr["pl.st3"]]
                        sel: root.ctl.subStyle
                        onPick: (i) => root.ctl.subStyle = i
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        implicitHeight: 90
                        radius: 12
                        color: Qt.rgba(58 / 255, 53 / 255, 80 / 255, 1)
                        SubtitleText {
                            objectName: "sampleCue"
                            anchors.centerIn: parent
                            width: parent.width - 16
                            text: lang.tr["pl.sample"]
                            size: root.ctl.subSize
                            style: root.ctl.subStyle
                            textScale: 0.8
                        }
                    }
                }

                // More options: engine and sleep timer
                ColumnLayout {
                    visible: root.panel === PlayerViewModel.More
                    Layout.fillWidth: true
                    spacing: 6
                    Heading { key: "home.player" }
                    Repeater {
                        model: root.vm.engineRows
                        PanelRow {
                            required property int index
                            required property string modelData
                            text: modelData
                            on: index === root.vm.engineSelected
                            onClicked: root.vm.chooseEngine(index)
                        }
                    }
                    Heading { key: "pl.sleep" }
                    Chips {
                        titles: [lang.tr["pl.no"], "30 min", "60 min", "90 min"]
                        sel: root.vm.sleepIndex
                        onPick: (i) => root.vm.chooseSleep(i)
                    }
                }
            }
        }
    }
}
