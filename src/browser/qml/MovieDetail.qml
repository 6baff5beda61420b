import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumora
import Lumora.Browser

// The detail page of a movie: poster over a blurred backdrop, title, meta
// line, plot, and play / continue / restart with the favourite toggle.
// `model` is a MovieDetailModel; `play` receives the PlayItem to show.
Item {
    id: page
    property var model
    signal close()
    signal play(var item)

    readonly property var layout: BrowserLayout.detail(width, height)
    readonly property bool wide: layout.wide
    readonly property bool isShort: layout.short
    readonly property bool hasRating: !!model && model.rating !== ""
    readonly property bool hasFacts: !!model && model.facts !== ""

    Component.onCompleted: if (model) model.load()
    // Clicks and the pointer do not reach the screen under the page (no
    // rail opening, no tooltip of the rail showing through).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    DetailBackdrop {
        anchors.fill: parent
        image: page.model ? page.model.backdrop : ""
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + content.y + (page.isShort ? 12 : 30)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Grid {
            id: content
            x: page.wide ? 50 : 18
            y: page.layout.topInset
            width: scroller.width - 2 * x
            columns: page.wide ? 2 : 1
            columnSpacing: 30
            rowSpacing: 20

            Item {
                width: page.layout.posterWidth
                height: page.layout.posterHeight
                RectangularGlow {
                    anchors.fill: parent
                    anchors.topMargin: 10
                    glowRadius: 20
                    color: Qt.rgba(0, 0, 0, 0.5)
                    cornerRadius: 16 + glowRadius
                }
                RemoteImage {
                    objectName: "detailPoster"
                    anchors.fill: parent
                    url: page.model ? page.model.poster : ""
                    fallback: "film"
                    layer.enabled: true
                    layer.effect: RoundedMask { radius: 16 }
                }
            }

            Column {
                width: Math.min(640, page.wide ? content.width - page.layout.posterWidth - 30 : content.width)
                spacing: page.isShort ? 8 : 14

                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: page.model ? page.model.name : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: page.isShort ? 2 : 100
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: page.layout.titleSize
                    font.weight: Font.Bold
                    color: Theme.text
                }
                // Each part shows by its data, and the row by the same data:
                // a child's `visible` reads false while this row is hidden.
                Row {
                    spacing: 12
                    visible: page.hasRating || page.hasFacts
                    Row {
                        visible: page.hasRating
                        spacing: 5
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "star.fill"; size: 14; color: Theme.gold }
                        Text {
                            objectName: "detailRating"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model ? page.model.rating : ""
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.gold
                        }
                    }
                    Text {
                        objectName: "detailFacts"
                        visible: page.hasFacts
                        text: page.model ? page.model.facts : ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: Theme.muted
                    }
                }
                LoadingRow { visible: !page.model || !page.model.loaded }
                Text {
                    objectName: "detailPlot"
                    width: parent.width
                    visible: page.model && page.model.loaded && text !== ""
                    text: page.model ? page.model.plot : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: page.isShort ? 4 : 100000
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: page.isShort ? 13 : 15
                    color: Theme.soft
                    lineHeight: 1.15
                }
                Column {
                    spacing: 10
                    topPadding: 6
                    Text {
                        objectName: "detailLeftAt"
                        visible: page.model && page.model.hasPosition
                        text: page.model ? page.model.leftAt : ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.muted
                    }
                    Row {
                        spacing: 12
                        PrimaryButton {
                            objectName: "detailPlay"
                            text: page.model && page.model.hasPosition ? lang.tr["vod.continue"] : lang.tr["vod.play"]
                            icon.name: "play.fill"
                            onClicked: page.start(page.model.hasPosition ? page.model.position : 0)
                        }
                        GhostButton {
                            objectName: "detailRestart"
                            visible: page.model && page.model.hasPosition
                            text: lang.tr["vod.restart"]
                            icon.name: "arrow.counterclockwise"
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: page.start(0)
                        }
                        FavButton {
                            objectName: "detailFav"
                            anchors.verticalCenter: parent.verticalCenter
                            fav: page.model ? page.model.fav : false
                            onToggle: page.model.toggleFav()
                        }
                    }
                }
            }
        }
    }

    BackButton { onClicked: page.close() }

    function start(at) {
        const item = model ? model.startItem(at) : null
        if (item)
            page.play(item)
    }
}
