import QtQuick
import Lumora
import Lumora.AccountsUi

// The title, the grid of account tiles (and the add tile), and the edit button.
Column {
    id: body
    required property AccountsModel model
    property real topPadding: 0
    spacing: 30

    // As many columns of 150 to 190 points as fit, 18 apart, in at most 820.
    readonly property real gridWidth: Math.min(820, width - 40)
    readonly property int columns: Math.max(1, Math.floor((gridWidth + 18) / (150 + 18)))
    readonly property real cellWidth: Math.min(190, (gridWidth - (columns - 1) * 18) / columns)
    // Every tile, the add tile too, as tall as an account tile's content
    // needs and at least 190, so the tiles of a row end together.
    readonly property real tileHeight: Math.max(190, probe.implicitHeight)
    // Entering and leaving edit mode fades the marks, outlines and add tile.
    readonly property int editFadeMs: 250

    AccountTile {
        id: probe
        visible: false
        width: body.cellWidth
        username: "M"
        serverName: "M"
        expDateText: "M"
        expTimeText: "M"
    }

    Item { width: 1; height: body.topPadding - body.spacing > 0 ? body.topPadding - body.spacing : 0; visible: body.topPadding > 0 }

    Text {
        objectName: "accountsTitle"
        width: body.width - 40
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: body.model.editing ? lang.tr["acc.tapRemove"] : lang.tr["acc.title"]
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    Flow {
        id: grid
        anchors.horizontalCenter: parent.horizontalCenter
        // The add tile counts by its opacity, its data: its `visible` reads
        // false while the screen is hidden.
        width: Math.min(body.gridWidth,
                        Math.min(body.columns, tiles.count + (addTile.opacity > 0 ? 1 : 0)) * (body.cellWidth + 18) - 18)
        spacing: 18

        Repeater {
            id: tiles
            model: body.model
            AccountTile {
                objectName: "accountTile"
                width: body.cellWidth
                height: body.tileHeight
                fadeMs: body.editFadeMs
                username: model.username
                serverName: model.serverName
                expired: model.expired
                editing: body.model.editing
                expDateText: model.expDateText
                expTimeText: model.expTimeText
                tone: model.tone
                onTapped: body.model.tap(index)
            }
        }
        Rectangle {
            id: addTile
            objectName: "addTile"
            opacity: body.model.editing ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: body.editFadeMs; easing.type: Easing.InOutQuad } }
            visible: opacity > 0
            width: body.cellWidth
            height: body.tileHeight
            radius: 18
            color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.4)
            MouseArea { anchors.fill: parent; onClicked: body.model.add() }
            Column {
                anchors.centerIn: parent
                spacing: 10
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 74
                    height: 74
                    Canvas {
                        anchors.fill: parent
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.strokeStyle = Theme.line
                            ctx.lineWidth = 2
                            ctx.setLineDash([3, 2.5])
                            ctx.beginPath()
                            ctx.arc(37, 37, 36, 0, 2 * Math.PI)
                            ctx.stroke()
                        }
                    }
                    Icon { anchors.centerIn: parent; name: "plus"; size: 28; color: Theme.muted; font.weight: Font.DemiBold }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: lang.tr["acc.add"]
                    textFormat: Text.PlainText
                    color: Theme.soft
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    GhostButton {
        objectName: "editButton"
        anchors.horizontalCenter: parent.horizontalCenter
        danger: !body.model.editing
        icon.name: body.model.editing ? "checkmark" : "trash"
        text: body.model.editing ? lang.tr["acc.done"] : lang.tr["acc.edit"]
        onClicked: body.model.editing = !body.model.editing
    }

    Item { width: 1; height: 0 }
}
