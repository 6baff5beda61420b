import QtQuick
import QtQuick.Controls
import Lumora

// A section's tile on the landscape home screen: the upper area opens the
// section; the strip under it downloads or updates the catalog and shows the
// download's percentage or the catalog's age (gold past two days).
Item {
    id: tile
    property string section
    // The height the host plans for the tile: it sizes the picture and the name.
    property real plannedHeight: height
    property bool showHint: false
    signal open()

    readonly property QtObject contentStore: content
    readonly property QtObject language: lang
    readonly property color groundOff: Qt.rgba(23 / 255, 13 / 255, 38 / 255, 1)
    readonly property color borderOff: Qt.rgba(46 / 255, 33 / 255, 71 / 255, 1)
    readonly property color nameOff: Qt.rgba(141 / 255, 128 / 255, 168 / 255, 1)
    readonly property real pictureSize: Math.min(110, Math.max(30, (plannedHeight - 46) * 0.42))
    readonly property real nameSize: Math.min(26, (pictureSize - 36) / 6 + 16)
    property real fill: ts.fill
    // Only changes animate: a tile made over a cached catalog is lit on its first frame.
    property bool settled: false
    Component.onCompleted: settled = true
    Behavior on fill { enabled: tile.settled; NumberAnimation { duration: 120; easing.type: Easing.Linear } }

    implicitWidth: 260
    implicitHeight: 200

    SectionTileState {
        id: ts
        objectName: "tileState"
        content: tile.contentStore
        lang: tile.language
        section: tile.section
    }

    Rectangle {
        id: ground
        objectName: "tileGround"
        anchors.fill: parent
        radius: 16
        color: ts.ready ? Theme.cardOn : tile.groundOff
        Behavior on color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        clip: true

        // The open area.
        Item {
            id: upper
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: strip.top }
            // The progress rising from the bottom with a gold edge.
            Item {
                visible: ts.busy
                anchors.fill: parent
                Rectangle {
                    id: rise
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: tile.fill * upper.height
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: rise.top }
                    height: 2
                    color: Theme.gold
                }
            }
            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                spacing: 10
                SectionPicture {
                    anchors.verticalCenter: parent.verticalCenter
                    width: tile.pictureSize; height: tile.pictureSize
                    section: tile.section
                    lit: ts.ready || ts.busy
                    dimLightness: 0
                    dimOpacity: 0.45
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.parent.width - 16 - tile.pictureSize - 10)
                    text: lang.tr["home." + tile.section] || ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: tile.nameSize
                    font.weight: Font.Bold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.floor(tile.nameSize * 0.7)
                    elide: Text.ElideRight
                    color: ts.ready ? "white" : tile.nameOff
                    Behavior on color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                }
            }
            MouseArea {
                objectName: "tileOpen"
                anchors.fill: parent
                onClicked: tile.open()
            }
        }

        // The strip.
        Button {
            id: strip
            objectName: "tileStrip"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 46
            enabled: !ts.busy
            hoverEnabled: false
            onClicked: tile.contentStore.download(tile.section)
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Spinner {
                        objectName: "tileSpinner"
                        visible: ts.busy
                        running: visible
                        width: 18; height: 18
                        color: Theme.muted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        visible: !ts.busy
                        name: ts.has ? "arrow.clockwise" : "arrow.down.to.line"
                        size: 14
                        color: stripText.color
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: stripText
                        objectName: "stripText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: ts.busy ? lang.tr["home.downloading"] + " " + ts.percent + "%"
                                      : (ts.has ? lang.tr["home.update"] : lang.tr["home.download"])
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: ts.busy ? Theme.muted : (ts.has ? Theme.soft : "white")
                    }
                    Text {
                        objectName: "stripAge"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !ts.busy && ts.ageText !== ""
                        text: "\u00b7 " + ts.ageText
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: ts.ageGold ? Theme.gold : Theme.muted
                    }
                }
            }
            // Rounded at the bottom like the tile, square at the top: one
            // rounded shape reaching above the strip, its top corners cut off.
            // (Two shapes would overlap, and the translucent fill would show
            // darker where they do.)
            background: Item {
                objectName: "stripGround"
                clip: true
                Rectangle {
                    objectName: "stripFill"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: parent.height + radius
                    radius: 16
                    color: ts.busy ? Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.7)
                                   : (ts.has ? Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.55) : Theme.primary)
                    Behavior on color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                }
            }
        }
    }
    // The border over the clipped content.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: ts.ready ? 2 : 1
        border.color: ts.ready ? Theme.primary : tile.borderOff
        Behavior on border.color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }

    Rectangle {
        objectName: "tileHint"
        // A download that failed says so until the next one starts.
        readonly property bool wanted: ts.failed || (tile.showHint && !ts.ready && !ts.busy)
        opacity: wanted ? 1 : 0
        Behavior on opacity { enabled: tile.settled; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        visible: opacity > 0
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 4 }
        width: hint.implicitWidth + 16
        height: hint.implicitHeight + 4
        radius: height / 2
        color: ts.failed ? Theme.danger : Theme.gold
        Text {
            id: hint
            objectName: "tileHintText"
            anchors.centerIn: parent
            text: ts.failed ? lang.tr["dl.failed"] : lang.tr["home.needDownload"]
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: "black"
        }
    }
}
