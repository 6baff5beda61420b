import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Browser

// The detail page of a series: cover, name, facts, plot (wide only) and the
// favourite toggle, then the season menu and the chosen season's episodes.
// A tap on an episode plays it from its resume position, with the chain to
// the episodes after it. `model` is a SeriesDetailModel.
Item {
    id: page
    property var model
    signal close()
    signal play(var item)

    readonly property bool wide: BrowserLayout.detail(width, height).wide

    Component.onCompleted: if (model) model.load()
    // Clicks and the pointer do not reach the screen under the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    DetailBackdrop {
        anchors.fill: parent
        image: page.model ? page.model.cover : ""
    }

    ListView {
        id: list
        objectName: "episodeList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        readonly property real side: page.wide ? 50 : 16
        readonly property real columnWidth: Math.min(1000, width - 2 * side)
        spacing: 8
        topMargin: 76
        bottomMargin: 30
        model: page.model && page.model.loaded ? page.model.episodes : null

        header: Column {
            x: list.side
            width: list.columnWidth
            spacing: 18
            bottomPadding: 18
            Row {
                spacing: 22
                RemoteImage {
                    objectName: "seriesCover"
                    width: page.wide ? 200 : 120
                    height: page.wide ? 300 : 180
                    url: page.model ? page.model.cover : ""
                    fallback: "play.rectangle"
                    layer.enabled: true
                    layer.effect: RoundedMask { radius: 14 }
                }
                Column {
                    width: list.columnWidth - (page.wide ? 200 : 120) - 22
                    spacing: 10
                    Text {
                        width: parent.width
                        text: page.model ? page.model.name : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: page.wide ? 30 : 22
                        font.weight: Font.Bold
                        color: Theme.text
                    }
                    Text {
                        objectName: "seriesFacts"
                        visible: text !== ""
                        text: page.model ? page.model.facts : ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.muted
                    }
                    Text {
                        objectName: "seriesPlot"
                        width: parent.width
                        visible: page.wide && text !== ""
                        text: page.model ? page.model.plot : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        color: Theme.soft
                    }
                    FavButton {
                        fav: page.model ? page.model.fav : false
                        onToggle: page.model.toggleFav()
                    }
                }
            }
            LoadingRow { visible: !page.model || !page.model.loaded }
            EmptyState {
                objectName: "seriesEmpty"
                visible: page.model && page.model.loaded && page.model.seasons.length === 0
                width: parent.width
                height: 160
                text: lang.tr["empty.category"]
            }
            Item {
                visible: page.model && page.model.loaded && page.model.seasons.length > 0
                width: parent.width
                height: seasonMenu.height
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: lang.tr["vod.episodes"]
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                }
                LumMenu {
                    id: seasonMenu
                    objectName: "seasonMenu"
                    anchors.right: parent.right
                    title: lang.tr["vod.season"]
                    items: page.model ? page.model.seasons.map(n => ({ title: lang.tr["vod.season"] + " " + n,
                                                                      action: () => page.model.season = n }))
                                      : []
                    Rectangle {
                        width: seasonRow.implicitWidth + 28
                        height: seasonRow.implicitHeight + 18
                        radius: height / 2
                        color: Theme.cardOn
                        border.width: 1
                        border.color: Theme.line
                        Row {
                            id: seasonRow
                            anchors.centerIn: parent
                            spacing: 8
                            Text {
                                objectName: "seasonLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: lang.tr["vod.season"] + " " + (page.model ? page.model.season : 1)
                                textFormat: Text.PlainText
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.text
                            }
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 11; color: Theme.text }
                        }
                    }
                }
            }
        }

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string line
            required property string duration
            required property bool hasProgress
            required property real progress
            x: list.side
            width: list.columnWidth
            padding: 10
            hoverEnabled: false
            onClicked: {
                const item = page.model.playRow(row.index)
                if (item)
                    page.play(item)
            }
            background: Rectangle { radius: 12; color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.85) }
            contentItem: Row {
                spacing: 14
                Rectangle {
                    width: 54; height: 54
                    radius: 10
                    color: Theme.cardOn
                    Icon { anchors.centerIn: parent; name: "play.fill"; size: 17; color: Theme.gold2 }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - 68
                    spacing: 4
                    Text {
                        width: parent.width
                        text: row.line
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Text {
                        visible: row.duration !== ""
                        text: row.duration
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.muted
                    }
                    Rectangle {
                        visible: row.hasProgress
                        width: parent.width
                        height: 4
                        radius: 2
                        color: Theme.line2
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(1, row.progress))
                            height: parent.height
                            radius: 2
                            color: Theme.primary
                        }
                    }
                }
            }
        }
    }

    BackButton { onClicked: page.close() }
}
