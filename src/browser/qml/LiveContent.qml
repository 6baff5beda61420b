import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Browser
import Lumora.PlayerUi

// Live TV: the channel list and, in the wide layout, the preview column
// (clock, logo and web address; the selected channel's player; its name and
// current programme; the promotions). `channels` is a LiveListModel.
Item {
    id: live
    property var channels
    property var promos
    property bool wide: false
    property bool fullscreen: false
    property Component header
    property string emptyText
    signal play(var item)
    signal picked()

    readonly property real previewW: BrowserLayout.preview(width, height, promos && promos.count > 0)

    function tap(row) {
        live.picked()
        const item = channels.tap(row, live.wide)
        if (item)
            live.play(item)
    }

    Item {
        id: listColumn
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: live.wide ? parent.width - live.previewW - 36 - 1 : parent.width

        Loader {
            id: headerSlot
            width: parent.width
            // Nothing above the list in the narrow layout (an unloaded Loader keeps its last height).
            height: active && item ? item.implicitHeight : 0
            active: live.wide && live.header !== null
            sourceComponent: live.header
        }

        EmptyState {
            anchors { left: parent.left; right: parent.right; top: headerSlot.bottom; bottom: parent.bottom }
            visible: !live.channels || live.channels.count === 0
            text: live.emptyText
        }

        ListView {
            id: list
            objectName: "channelList"
            anchors { left: parent.left; right: parent.right; top: headerSlot.bottom; bottom: parent.bottom }
            visible: live.channels && live.channels.count > 0
            clip: true
            spacing: 4
            leftMargin: 10
            rightMargin: 10
            bottomMargin: 20
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: live.channels
            delegate: Rectangle {
                id: row
                required property int index
                required property var channelId
                required property string name
                required property string icon
                required property bool fav
                required property bool selected
                width: ListView.view.width - 20
                height: 50
                radius: 10
                color: selected ? Theme.cardOn : (hover.hovered ? Theme.card : "transparent")
                // What shows under the row's content: its own colour or the screen's.
                readonly property color under: color.a > 0 ? color : Theme.bg
                HoverHandler { id: hover }
                MouseArea {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: star.left }
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => mouse.button === Qt.RightButton ? favMenu.openFor(row.index, row.fav)
                                                                        : live.tap(row.index)
                }
                Row {
                    anchors { left: parent.left; leftMargin: 10; right: star.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    spacing: 12
                    RemoteImage {
                        width: 48; height: 34
                        url: row.icon
                        fallback: "tv"
                        fit: true
                        Rectangle { anchors.fill: parent; radius: 6; color: Qt.rgba(1, 1, 1, 0.06); z: -1 }
                        // The rounded corners: the row's colour painted around a
                        // rounded frame, far cheaper than a mask on every row.
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -4
                            radius: 10
                            color: "transparent"
                            border.width: 4
                            border.color: row.under
                        }
                    }
                    MarqueeText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 60
                        text: row.name
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: row.selected ? Font.DemiBold : Font.Normal
                        color: row.selected ? Theme.text : Theme.soft
                        backdrop: row.under
                        active: hover.hovered
                    }
                }
                MouseArea {
                    id: star
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    width: 28; height: 28
                    Accessible.name: lang.tr["fav.add"]
                    onClicked: live.channels.toggleFav(row.index)
                    Icon {
                        anchors.centerIn: parent
                        name: row.fav ? "star.fill" : "star"
                        size: 15
                        color: row.fav ? Theme.gold : Theme.muted
                        opacity: row.fav ? 1 : 0.6
                    }
                }
            }
        }
    }

    // A row's context menu, one for the whole list (a menu in every row
    // would be built with each row); it closes when the rows change under it.
    Menu {
        id: favMenu
        property int row: -1
        property bool fav: false
        function openFor(row, fav) {
            favMenu.row = row
            favMenu.fav = fav
            popup()
        }
        MenuItem {
            text: favMenu.fav ? lang.tr["fav.remove"] : lang.tr["fav.add"]
            onTriggered: live.channels.toggleFav(favMenu.row)
        }
    }
    Connections {
        target: live.channels
        function onModelReset() { favMenu.close() }
    }

    Rectangle {
        visible: live.wide
        anchors { left: listColumn.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Theme.line2
    }

    // The preview column.
    Column {
        id: preview
        objectName: "livePreview"
        visible: live.wide
        x: parent.width - live.previewW - 18
        y: 6
        width: live.previewW
        spacing: 12

        Row {
            id: header
            objectName: "liveHeader"
            height: 132
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Math.min(0.035 * live.previewW, 20)
            BigClock {
                id: bigClock
                anchors.verticalCenter: parent.verticalCenter
                clockHeight: Math.min(0.13 * live.previewW, 81.84)
            }
            LogoImage {
                id: headerLogo
                anchors.verticalCenter: parent.verticalCenter
                logoHeight: Math.min(0.2 * live.previewW, 121.44)
            }
            // The web address at its own size when it fits beside the clock
            // and the logo; a longer one shrinks (down to 12 points), then
            // is cut short.
            Text {
                objectName: "liveWebAddress"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(Math.ceil(addressSize.advanceWidth),
                                            live.previewW - bigClock.width - headerLogo.width - 2 * header.spacing))
                text: app.webAddress
                textFormat: Text.PlainText
                font: addressSize.font
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                elide: Text.ElideRight
                color: Theme.soft
                TextMetrics {
                    id: addressSize
                    text: app.webAddress
                    font.family: Theme.fontFamily
                    font.pixelSize: Math.max(8, Math.min(0.058 * live.previewW, 38))
                    font.weight: Font.Bold
                }
            }
        }

        // The player area.
        Item {
            width: live.previewW
            height: live.previewW * 9 / 16
            readonly property bool playable: live.channels && live.channels.hasSelection && live.channels.selItem !== undefined
                                             && live.channels.selItem !== null
            Rectangle {
                objectName: "previewPlayer"
                visible: parent.playable
                anchors.fill: parent
                radius: 16
                color: "black"
                clip: true
                // The preview's player, made anew only when the channel
                // changes; none (black) while the full player shows, and
                // after the sleep timer ended the full player's playback.
                Repeater {
                    model: parent.visible && !live.fullscreen && !live.channels.previewHeld ? [live.channels.selId] : []
                    // Read by its address, as the full player is (SectionView),
                    // and off this thread: the screen opens without waiting for it.
                    delegate: Loader {
                        objectName: "previewInline"
                        anchors.fill: parent
                        asynchronous: true
                        Component.onCompleted: setSource("qrc:/Lumora/PlayerUi/qml/InlinePlayer.qml",
                                                         { item: live.channels.selItem })
                        layer.enabled: true
                        layer.effect: RoundedMask { radius: 16 }
                    }
                }
                MouseArea {
                    objectName: "previewExpand"
                    anchors.fill: parent
                    onClicked: {
                        const item = live.channels.expandItem()
                        if (!item)
                            return
                        playback.openFull = true
                        live.play(item)
                    }
                }
                Rectangle {
                    anchors { right: parent.right; bottom: parent.bottom; margins: 10 }
                    width: 34; height: 34
                    radius: 17
                    color: Qt.rgba(0, 0, 0, 0.55)
                    Icon { anchors.centerIn: parent; name: "arrow.up.left.and.arrow.down.right"; size: 14; color: "white" }
                }
                VolumeControl {
                    visible: !live.fullscreen
                    anchors { left: parent.left; bottom: parent.bottom; margins: 10 }
                    compact: true
                }
            }
            Rectangle {
                visible: !parent.playable
                anchors.fill: parent
                radius: 16
                color: Qt.rgba(0, 0, 0, 0.55)
                border.width: 1
                border.color: Theme.line2
                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "play.tv"; size: 44; color: Theme.muted; opacity: 0.6 }
                    Text {
                        text: lang.tr["live.pick"]
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.muted
                    }
                }
            }
        }

        // The now line.
        Row {
            objectName: "nowLine"
            width: live.previewW
            height: 30
            spacing: 10
            visible: live.channels && live.channels.hasSelection
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: badge.implicitWidth + 16
                height: badge.implicitHeight + 6
                radius: height / 2
                color: "#FF3B30"
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: lang.tr["live.live"]
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Black
                    color: "white"
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: live.channels ? live.channels.selName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: Math.min(implicitWidth, live.previewW - 80)
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.text
            }
            Text {
                objectName: "nowProgramme"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, parent.width - x))
                visible: text !== ""
                text: live.channels && live.channels.nowText !== "" ? "\u00b7 " + live.channels.nowText : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.muted
            }
        }

        PromoCarousel {
            visible: live.promos && live.promos.count > 0
            width: live.previewW
            height: live.previewW / 3
            promos: live.promos
        }
    }
}
