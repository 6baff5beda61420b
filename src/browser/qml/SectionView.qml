import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Browser

// The browser of one section. Wide (over 760 points): the rail, the category
// column (or its strip) and the main area; narrow: a compact bar over the
// main area. Over it the movie or series detail page, and above everything
// the player of whatever was started.
Item {
    id: view
    objectName: "sectionView"
    property string section: "movies"

    readonly property bool wide: BrowserLayout.sectionWide(width)
    // Whether the bars above the content show: their own `visible` and the content's height follow these.
    readonly property bool compactBarShown: !wide
    readonly property bool topBlockShown: !(section === "live" && wide)
    readonly property var sectionModel: viewModels.makeSectionModel(section)
    readonly property var screen: viewModels.makeSectionScreen(sectionModel)
    readonly property var posterModel: section !== "live" ? viewModels.makePosterGridModel(sectionModel) : null
    readonly property var channels: section === "live" ? viewModels.makeLiveList(sectionModel) : null
    readonly property var promos: section === "live" ? viewModels.makePromos() : null

    // The overlays: a detail page's model, and the item playing (null: none).
    property var movie: null
    property var show: null
    property var playing: null

    function open(id) {
        if (section === "movies")
            movie = viewModels.makeMovieDetail(sectionModel, id)
        else if (section === "series")
            show = viewModels.makeSeriesDetail(sectionModel, id)
    }

    Component.onCompleted: sectionModel.load()

    // The favourites list follows stars set anywhere.
    Connections {
        target: library
        function onFavsChanged() {
            if (view.sectionModel.sel === "favs")
                view.sectionModel.recompute()
        }
    }

    // The player, once it has faded in, covers the whole window: what lies
    // under it is not drawn at all (it would be drawn, then overdrawn, with
    // every picture of the video).
    readonly property bool underPlayer: playerLayer.shown && playerLayer.opacity === 1

    Item {
        id: beneath
        objectName: "beneathPlayer"
        anchors.fill: parent
        visible: !view.underPlayer

        Rectangle { anchors.fill: parent; color: Theme.bg }

        Row {
            id: layout
            anchors.fill: parent

            Rail {
                id: rail
                visible: view.wide
                height: parent.height
                screen: view.screen
                section: view.section
            }
            Item {
                id: columnSlot
                visible: view.wide
                height: parent.height
                width: view.screen.catsOpen ? 280 : 46
                clip: true
                Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                Loader {
                    // Built anew on each opening, so it scrolls to the selected row.
                    active: view.wide && view.screen.catsOpen
                    width: 280
                    height: parent.height
                    sourceComponent: CategoryColumn { screen: view.screen; sectionModel: view.sectionModel }
                }
                CollapsedStrip {
                    visible: !view.screen.catsOpen
                    height: parent.height
                    screen: view.screen
                    sectionModel: view.sectionModel
                }
            }
            Rectangle {
                visible: view.wide
                width: 1
                height: parent.height
                color: Theme.line2
            }

            Column {
                id: mainColumn
                width: view.width - (view.wide ? rail.width + columnSlot.width + 1 : 0)
                height: parent.height

                CompactBar {
                    id: compactBar
                    visible: view.compactBarShown
                    width: parent.width
                    screen: view.screen
                }

                // Search and title above the content, except Live TV in the wide
                // layout, where they head the channel list.
                Column {
                    id: topBlock
                    visible: view.topBlockShown
                    width: parent.width
                    topPadding: 14
                    SearchBar {
                        x: 16
                        width: parent.width - 32
                        text: view.sectionModel.query
                        placeholder: lang.tr["search." + view.section]
                        onEdited: t => view.sectionModel.query = t
                    }
                    Item { width: 1; height: 8 }
                    TitleRow {
                        x: 18
                        width: parent.width - 36
                        screen: view.screen
                        sectionModel: view.sectionModel
                    }
                    Item { width: 1; height: 8 }
                }

                Item {
                    id: content
                    width: parent.width
                    // From the data the bars show by, not their `visible`, which
                    // reads false while the screen is hidden and would resize
                    // the grid behind a page or while the screen fades in.
                    height: parent.height - (view.compactBarShown ? compactBar.height : 0)
                            - (view.topBlockShown ? topBlock.height : 0)

                    Loader {
                        anchors.fill: parent
                        active: view.section !== "live"
                        sourceComponent: PosterGrid {
                            objectName: "sectionGrid"
                            model: view.posterModel
                            section: view.section
                            empty: view.screen.emptyText
                            onOpen: id => view.open(id)
                        }
                    }

                    Loader {
                        anchors.fill: parent
                        active: view.section === "live"
                        sourceComponent: LiveContent {
                            channels: view.channels
                            promos: view.promos
                            wide: view.wide
                            fullscreen: view.playing !== null
                            emptyText: view.screen.emptyText
                            onPlay: item => view.playing = item
                            onPicked: view.screen.closePanels()
                            header: Component {
                                Column {
                                    topPadding: 14
                                    SearchBar {
                                        x: 8
                                        width: parent.width - 16
                                        text: view.sectionModel.query
                                        placeholder: lang.tr["search." + view.section]
                                        onEdited: t => view.sectionModel.query = t
                                    }
                                    Item { width: 1; height: 10 }
                                    TitleRow {
                                        x: 8
                                        width: parent.width - 16
                                        sortLeft: true
                                        screen: view.screen
                                        sectionModel: view.sectionModel
                                    }
                                    Item { width: 1; height: 8 }
                                }
                            }
                        }
                    }
                }
            }
        }

        FadeLayer {
            id: movieLayer
            objectName: "movieLayer"
            anchors.fill: parent
            value: view.movie
            component: MovieDetail {
                model: movieLayer.held
                onClose: view.movie = null
                onPlay: item => view.playing = item
            }
        }
        FadeLayer {
            id: seriesLayer
            objectName: "seriesLayer"
            anchors.fill: parent
            value: view.show
            component: SeriesDetailView {
                model: seriesLayer.held
                onClose: view.show = null
                onPlay: item => view.playing = item
            }
        }
    }

    // The full-window player, above everything else of the screen; its close
    // clears only the item, so a detail page under it shows again. Its files
    // (and the media library they import) are read when a player first opens,
    // not with a screen read ahead at home.
    FadeLayer {
        id: playerLayer
        objectName: "playerLayer"
        anchors.fill: parent
        z: 10
        value: view.playing
        source: "qrc:/Lumora/PlayerUi/qml/PlayerView.qml"
        properties: held => ({ item: held, engine: app.engineRaw })
    }
    Connections {
        target: playerLayer.item
        function onClose() {
            // Playback the sleep timer stopped stays stopped: the live
            // preview does not start the channel again by itself.
            if (view.channels)
                view.channels.playerClosed(playerLayer.item.sleepEnded)
            view.playing = null
        }
    }
}
