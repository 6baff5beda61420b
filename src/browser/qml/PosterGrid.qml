import QtQuick
import QtQuick.Controls
import Lumora

// The poster cells of a Movies or Series result as a scrolling grid, or the
// empty state when there are none. `model` is a PosterGridModel, which builds
// the cells in pages as the grid scrolls. A tap gives the cell's id to `open`.
Item {
    id: root
    property var model: null
    property string section: "movies"
    property string empty
    // The colour around the posters' rounded corners: the screen's background.
    property color backdrop: Theme.bg
    signal open(var id)

    readonly property bool compact: model ? model.compact(width, height) : false
    readonly property real columnSpacing: compact ? 12 : 16
    readonly property real innerWidth: Math.max(0, width - 32)
    readonly property var columns: model ? model.columns(innerWidth, compact ? 100 : 130, compact ? 130 : 190, columnSpacing)
                                         : ({ count: 1, width: 0 })
    readonly property real usedWidth: columns.count * columns.width + (columns.count - 1) * columnSpacing
    readonly property real titleHeight: 34
    readonly property bool hasCells: !!model && model.total > 0

    // The highest cell shown since the last new result; the model extends its
    // pages from it once the grid has finished laying out.
    property int seen: -1
    function shown(i) {
        if (i > seen) {
            seen = i
            Qt.callLater(root.grow)
        }
    }
    function grow() {
        if (model && seen >= 0)
            model.reached(seen)
    }
    Connections {
        target: root.model
        function onModelReset() { root.seen = -1 }
    }

    EmptyState {
        anchors.fill: parent
        visible: !root.hasCells
        text: root.empty
    }

    GridView {
        id: grid
        objectName: "posterGrid"
        visible: root.hasCells
        x: 16 + Math.max(0, (root.innerWidth - root.usedWidth) / 2)
        width: root.usedWidth + root.columnSpacing
        height: root.height
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        cellWidth: root.columns.width + root.columnSpacing
        cellHeight: root.columns.width * 1.5 + 6 + root.titleHeight + 18
        bottomMargin: 24
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            // By the data, as the grid: the grid's `visible` reads false
            // while this screen is hidden.
            visible: root.hasCells
            parent: root
            x: root.width - width
            y: 0
            height: root.height
        }

        delegate: PosterCell {
            width: grid.cellWidth
            height: grid.cellHeight
            posterWidth: root.columns.width
            titleHeight: root.titleHeight
            fallback: root.section === "series" ? "play.rectangle" : "film"
            backdrop: root.backdrop
            onClicked: root.open(posterId)
            onIndexChanged: root.shown(index)
            Component.onCompleted: root.shown(index)
        }
    }
}
