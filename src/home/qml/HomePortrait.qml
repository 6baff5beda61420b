import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.AccountsUi
import Lumora.Home

// The portrait home: a scroll view with the top bar, the promotion, the
// large tiles (side by side when wide, stacked otherwise), the status line
// and the account card.
Flickable {
    id: port
    required property HomeModel model
    required property QtObject promos
    required property QtObject msgs
    required property var layout
    readonly property bool wide: layout.wide
    readonly property real pad: layout.pad

    contentHeight: Math.max(height, stack.implicitHeight + 36)
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: stack
        x: port.pad
        y: 18
        width: port.width - 2 * port.pad
        spacing: 20

        RowLayout {
            width: parent.width
            spacing: 14
            LogoImage { logoHeight: port.wide ? 46 : 34 }
            Item { Layout.fillWidth: true }
            Clock { visible: port.wide; center: false }
            UserMenu { model: port.model; showName: port.wide; nameMax: 160 }
            GearMenu { model: port.model }
            BellButton { objectName: "bellButton"; size: 40; ui: port.msgs }
        }

        PromoCarousel {
            width: parent.width
            height: width / 3
            promos: port.promos
        }

        Grid {
            id: tiles
            anchors.horizontalCenter: parent.horizontalCenter
            columns: port.wide ? 3 : 1
            spacing: port.wide ? 20 : 14
            Repeater {
                model: ["live", "movies", "series"]
                SectionTile {
                    required property string modelData
                    objectName: "tile_" + modelData
                    section: modelData
                    wide: port.wide
                    width: port.wide ? (stack.width - 40) / 3 : stack.width
                    showHint: port.model.hint === modelData
                    onOpen: port.model.openTile(modelData)
                }
            }
        }

        Text {
            objectName: "homeLegend"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: port.model.legend
            textFormat: Text.PlainText
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }

        Rectangle {
            width: parent.width
            height: card.implicitHeight + 28
            radius: 16
            color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.7)
            Row {
                id: card
                anchors.centerIn: parent
                spacing: 22
                readonly property real maxLabel: (port.width - 2 * port.pad - 40 - 44) / 3
                Repeater {
                    model: [
                        { icon: "person.fill", text: port.model.userName, color: Theme.text },
                        { icon: "server.rack", text: port.model.planName, color: Theme.soft },
                        { icon: "calendar", text: lang.tr["home.exp"] + " " + port.model.expText,
                          color: Theme[port.model.expTone] }
                    ]
                    Row {
                        required property var modelData
                        spacing: 6
                        Icon { name: modelData.icon; size: 16; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: modelData.color
                            width: Math.min(implicitWidth, card.maxLabel)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
