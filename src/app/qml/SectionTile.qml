import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumora

// The large tile of one section on the portrait home screen: the section's
// picture and name, its item count, and the pill that downloads or updates
// the catalog. The lit face rises from the bottom to the fill level (the
// download's progress; full with a catalog), under a gold line while a
// download runs. A click elsewhere on the tile opens the section.
Item {
    id: tile
    property string section
    property bool wide: false
    property bool showHint: false
    signal open()

    readonly property QtObject contentStore: content
    readonly property QtObject language: lang
    readonly property real r: wide ? 22 : 18
    readonly property color groundOff: Qt.rgba(23 / 255, 13 / 255, 38 / 255, 1)
    readonly property color borderOff: Qt.rgba(46 / 255, 33 / 255, 71 / 255, 1)
    readonly property color nameOff: Qt.rgba(141 / 255, 128 / 255, 168 / 255, 1)
    property real fill: ts.fill
    // Only changes animate: a tile made over a cached catalog is lit on its first frame.
    property bool settled: false
    Component.onCompleted: settled = true
    Behavior on fill { enabled: tile.settled; NumberAnimation { duration: 120; easing.type: Easing.Linear } }

    implicitHeight: wide ? 270 : 104
    implicitWidth: 320

    SectionTileState {
        id: ts
        objectName: "tileState"
        content: tile.contentStore
        lang: tile.language
        section: tile.section
    }

    component Face: Item {
        id: face
        property bool on
        Column {
            visible: tile.wide
            anchors { fill: parent; topMargin: 26 }
            spacing: 10
            SectionPicture {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 116; height: 116
                section: tile.section
                lit: face.on
            }
            FaceText { anchors.horizontalCenter: parent.horizontalCenter; on: face.on; centred: true }
        }
        Row {
            visible: !tile.wide
            anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 14
            SectionPicture {
                anchors.verticalCenter: parent.verticalCenter
                width: 66; height: 66
                section: tile.section
                lit: face.on
            }
            FaceText { anchors.verticalCenter: parent.verticalCenter; on: face.on; centred: false }
        }
    }

    component FaceText: Column {
        property bool on
        property bool centred
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.centred ? parent.horizontalCenter : undefined
            text: lang.tr["home." + tile.section] || ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: tile.wide ? 26 : 20
            font.weight: Font.Bold
            color: parent.on ? "white" : tile.nameOff
        }
        Text {
            objectName: parent.on ? "tileCount" : ""
            anchors.horizontalCenter: parent.centred ? parent.horizontalCenter : undefined
            visible: parent.on && ts.countText !== ""
            text: ts.countText
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.75)
        }
    }

    // 1. the dimmed face
    Rectangle {
        anchors.fill: parent
        radius: tile.r
        color: tile.groundOff
        border.width: 1
        border.color: tile.borderOff
        Face { anchors.fill: parent; on: false }
    }

    // 2. the lit face, revealed from the bottom up to the fill level
    Item {
        objectName: "litLayer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: tile.fill * tile.height
        clip: true
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: tile.height
            radius: tile.r
            color: Theme.cardOn
            border.width: 2
            border.color: Theme.primary
            Face { anchors.fill: parent; on: true }
            RadialGradient {
                anchors.fill: parent
                visible: ts.ready
                horizontalRadius: 260
                verticalRadius: 260
                gradient: Gradient {
                    GradientStop { position: 40 / 260; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35) }
                }
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: tile.width; height: tile.height; radius: tile.r }
                }
            }
        }
    }

    // 3. the level line while downloading
    Rectangle {
        objectName: "levelLine"
        visible: ts.busy
        width: parent.width
        height: 3
        y: (1 - tile.fill) * tile.height - 1.5
        color: Theme.gold
        layer.enabled: visible
        layer.effect: Glow { radius: 7; samples: 15; color: Theme.gold; spread: 0.2 }
    }

    // 4. the open area
    MouseArea {
        objectName: "tileOpen"
        anchors.fill: parent
        onClicked: tile.open()
    }

    // 5. the pill
    Item {
        anchors.fill: parent
        anchors.margins: 16
        Button {
            id: pill
            objectName: "tilePill"
            enabled: !ts.busy
            hoverEnabled: false
            width: tile.wide ? parent.width : implicitWidth
            height: tile.wide ? 46 : 40
            anchors.bottom: tile.wide ? parent.bottom : undefined
            anchors.right: tile.wide ? undefined : parent.right
            anchors.verticalCenter: tile.wide ? undefined : parent.verticalCenter
            leftPadding: 16
            rightPadding: 16
            onClicked: tile.contentStore.download(tile.section)
            contentItem: Item {
                implicitWidth: pillRow.implicitWidth
                implicitHeight: pillRow.implicitHeight
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 8
                    Spinner {
                        objectName: "tileSpinner"
                        visible: ts.busy
                        running: visible
                        width: 20; height: 20
                        color: Theme.muted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        visible: !ts.busy
                        name: ts.has ? "arrow.clockwise" : "arrow.down.to.line"
                        size: tile.wide ? 15 : 13
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: ts.busy ? lang.tr["home.downloading"]
                                         : (ts.has ? lang.tr["home.update"] : lang.tr["home.download"])
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: tile.wide ? 15 : 13
                        font.weight: Font.DemiBold
                        color: ts.busy ? Theme.muted : "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            background: Rectangle {
                radius: height / 2
                color: ts.busy ? Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.7)
                                  : (ts.has ? Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.45) : Theme.primary)
                border.width: 1
                border.color: ts.busy ? Theme.line : (ts.has ? Qt.rgba(1, 1, 1, 0.25) : "transparent")
                Behavior on color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                Behavior on border.color { enabled: tile.settled; ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            }
        }
    }

    // The download hint over the top edge.
    Rectangle {
        objectName: "tileHint"
        // A download that failed says so until the next one starts.
        readonly property bool wanted: ts.failed || (tile.showHint && !ts.ready && !ts.busy)
        opacity: wanted ? 1 : 0
        Behavior on opacity { enabled: tile.settled; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        visible: opacity > 0
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 8 }
        width: hint.implicitWidth + 20
        height: hint.implicitHeight + 8
        radius: height / 2
        color: ts.failed ? Theme.danger : Theme.gold
        Text {
            id: hint
            objectName: "tileHintText"
            anchors.centerIn: parent
            text: ts.failed ? lang.tr["dl.failed"] : lang.tr["home.needDownload"]
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "black"
        }
    }
}
