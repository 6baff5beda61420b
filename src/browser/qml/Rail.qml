import QtQuick
import QtQuick.Controls
import Lumora

// The navigation column of the wide section screen: the toggle, the logo
// (Movies and Series), home and the three sections. It expands when the
// pointer enters it and reports every pointer movement through `bump`.
// `screen` is the screen's SectionScreenState (railOpen, its 5 s collapse).
Rectangle {
    id: rail
    property var screen
    property string section
    readonly property bool open: screen ? screen.railOpen : false

    width: open ? 200 : 64
    color: Theme.bg
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    component RailItem: ItemDelegate {
        id: row
        property string symbol
        property string label
        // The tooltip: the label, unless the row has one of its own.
        property string tip: label
        property bool on: false
        property bool gold: false
        width: parent ? parent.width : 0
        height: 48
        hoverEnabled: true
        // The tooltip shows beside its own row (above it, where tooltips go by
        // default, it would cover the row above), and only once the pointer has
        // moved over the row since the rail last collapsed: the rail
        // collapses by itself under a resting pointer, and the row's hover
        // lasts until the pointer moves.
        // (The window may deliver hover again with the pointer where it was.)
        property bool tipArmed: false
        property point restedAt
        onHoveredChanged: tipArmed = hovered
        Connections {
            target: rail
            function onOpenChanged() {
                if (!rail.open) {
                    row.tipArmed = false
                    row.restedAt = rowHover.point.scenePosition
                }
            }
        }
        HoverHandler {
            id: rowHover
            onPointChanged: {
                const at = point.scenePosition
                if (row.hovered && (at.x !== row.restedAt.x || at.y !== row.restedAt.y))
                    row.tipArmed = true
            }
        }
        ToolTip {
            id: rowTip
            objectName: "railTip"
            x: row.width + 14 // just past the rail's edge
            y: (row.height - implicitHeight) / 2
            text: row.tip
            delay: 600
            visible: row.hovered && row.tipArmed && row.tip !== ""
            contentItem: Text {
                text: rowTip.text
                textFormat: Text.PlainText
                font: rowTip.font
                color: rowTip.palette.toolTipText
            }
        }
        background: Rectangle {
            radius: 12
            color: row.on ? Theme.primary : "transparent"
            border.width: row.gold ? 1 : 0
            border.color: Theme.line
        }
        contentItem: Row {
            spacing: 12
            leftPadding: rail.open ? 0 : Math.max(0, (row.width - 20 - 26) / 2)
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                name: row.symbol
                size: 17
                color: row.gold ? Theme.gold2 : (row.on ? "white" : Theme.muted)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: rail.open && row.label !== ""
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                width: row.width - 20 - 26 - 12
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: row.on ? "white" : Theme.muted
            }
        }
        leftPadding: 10
        rightPadding: 10
    }

    function goSection(s) {
        if (rail.open)
            rail.screen.railOpen = false
        if (s !== rail.section)
            app.goSection(s)
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered && !rail.open)
                rail.screen.railOpen = true
            rail.screen.bump()
        }
        onPointChanged: rail.screen.bump()
    }

    Column {
        anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 10 }
        spacing: 6
        RailItem {
            objectName: "railToggle"
            symbol: rail.open ? "chevron.left.2" : "chevron.right.2"
            label: rail.open ? lang.tr["menu.main"] : ""
            tip: rail.open ? lang.tr["menu.collapse"] : lang.tr["menu.main"]
            gold: true
            onClicked: rail.screen.railOpen = !rail.open
        }
        Item {
            visible: rail.section !== "live"
            width: parent.width
            height: logo.height + 16
            LogoImage {
                id: logo
                anchors.centerIn: parent
                logoWidth: rail.open ? 150 : 60
            }
        }
        RailItem { symbol: "house.fill"; label: lang.tr["menu.home"]; onClicked: app.goHome() }
        RailItem {
            objectName: "railLive"
            symbol: "dot.radiowaves.left.and.right"; label: lang.tr["home.live"]
            on: rail.section === "live"; onClicked: rail.goSection("live")
        }
        RailItem {
            objectName: "railMovies"
            symbol: "film.fill"; label: lang.tr["home.movies"]
            on: rail.section === "movies"; onClicked: rail.goSection("movies")
        }
        RailItem {
            objectName: "railSeries"
            symbol: "play.rectangle.on.rectangle.fill"; label: lang.tr["home.series"]
            on: rail.section === "series"; onClicked: rail.goSection("series")
        }
    }
}
