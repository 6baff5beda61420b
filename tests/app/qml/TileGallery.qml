import QtQuick
import QtQuick.Window
import Lumora

// The section tiles, the carousel and the clock, for tst_tilesview.
Window {
    width: 1100
    height: 700
    visible: true
    color: Theme.bg

    Column {
        x: 20; y: 20
        spacing: 16
        Row {
            spacing: 16
            SectionTile { objectName: "wideLive"; section: "live"; wide: true; width: 250 }
            SectionTile { objectName: "wideMovies"; section: "movies"; wide: true; width: 250 }
            SectionTile { objectName: "wideSeries"; section: "series"; wide: true; width: 250; showHint: true }
            Clock { objectName: "clock"; center: true }
        }
        Row {
            spacing: 16
            SectionTile { section: "live"; width: 330 }
            SectionTile { section: "movies"; width: 330 }
            SectionTile { section: "series"; width: 330; showHint: true }
        }
        Row {
            spacing: 16
            CompactTile { objectName: "compactLive"; section: "live"; width: 200; height: 200 }
            CompactTile { section: "movies"; width: 200; height: 200 }
            CompactTile { objectName: "compactSeries"; section: "series"; width: 200; height: 200; showHint: true }
            PromoCarousel { objectName: "emptyCarousel"; width: 400; height: 200 }
        }
    }
}
