import QtQuick
import Lumora
import Lumora.AccountsUi
import Lumora.Home

// The landscape home: logo, address and controls beside the promotion, the
// three compact tiles, and the account strip; sized to fill the window.
Item {
    id: land
    required property HomeModel model
    required property QtObject promos
    required property QtObject msgs
    required property var layout

    Column {
        x: 26
        y: 16
        width: land.width - 52
        spacing: 16

        Row {
            width: parent.width
            height: land.layout.T
            spacing: 16
            Column {
                id: leftColumn
                width: land.layout.L
                height: land.layout.T
                spacing: 8
                // The planned logo, smaller when the column could not hold it
                // above the address and the controls (the smallest window):
                // the clock's date must not run into the tiles below.
                LogoImage {
                    objectName: "homeLogo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    readonly property real room: leftColumn.height - webAddress.height - controls.height
                                                 - 3 * leftColumn.spacing - 4
                    logoWidth: Math.max(0, Math.min(land.layout.logoWidth, room * LogoSizing.aspect))
                }
                Text {
                    id: webAddress
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: app.webAddress || ""
                    textFormat: Text.PlainText
                    color: Theme.soft
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Item {
                    width: 1
                    height: Math.max(4, leftColumn.height - y - controls.height)
                }
                Row {
                    id: controls
                    objectName: "homeControls"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    Clock { anchors.verticalCenter: parent.verticalCenter; center: true }
                    UserMenu {
                        anchors.verticalCenter: parent.verticalCenter
                        model: land.model
                        showName: true
                        nameMax: 90
                    }
                    BellButton {
                        objectName: "bellButton"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 40
                        ui: land.msgs
                    }
                    GearMenu { anchors.verticalCenter: parent.verticalCenter; model: land.model }
                }
            }
            Item {
                width: parent.width - land.layout.L - 16
                height: land.layout.T
                PromoCarousel {
                    anchors.right: parent.right
                    width: land.layout.R
                    height: land.layout.T
                    promos: land.promos
                }
            }
        }

        Row {
            id: tileRow
            objectName: "tileRow"
            width: parent.width
            height: land.layout.P
            spacing: 16
            Repeater {
                model: ["live", "movies", "series"]
                CompactTile {
                    required property string modelData
                    objectName: "tile_" + modelData
                    section: modelData
                    width: (tileRow.width - 32) / 3
                    height: land.layout.P
                    plannedHeight: land.layout.P
                    showHint: land.model.hint === modelData
                    onOpen: land.model.openTile(modelData)
                }
            }
        }

        AccountStrip {
            width: parent.width
            height: 44
            model: land.model
        }
    }
}
