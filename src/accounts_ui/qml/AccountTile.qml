import QtQuick
import Lumora

// One saved account: avatar (with the expired badge, or the remove mark while
// editing), user name, server and expiry.
Rectangle {
    id: tile
    property string username
    property string serverName
    property bool expired: false
    property bool editing: false
    property string expDateText
    property string expTimeText
    property string tone: "muted"
    // How long a change of edit mode fades the outline and the marks.
    property int fadeMs: 250
    signal tapped()

    implicitHeight: Math.max(190, content.implicitHeight + 32)
    radius: 18
    color: Theme.card
    border.width: 1
    border.color: editing || expired ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.6) : Theme.line
    Behavior on border.color { ColorAnimation { duration: tile.fadeMs; easing.type: Easing.InOutQuad } }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }

    Column {
        id: content
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 10

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 74
            height: 74
            Rectangle {
                anchors.fill: parent
                radius: 37
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.primary }
                    GradientStop { position: 1; color: Qt.rgba(76 / 255, 29 / 255, 149 / 255, 1) }
                }
                rotation: 45
            }
            Icon { anchors.centerIn: parent; name: "person.fill"; size: 34; color: "white" }
            Rectangle {
                objectName: "expiredBadge"
                opacity: tile.expired && !tile.editing ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: tile.fadeMs; easing.type: Easing.InOutQuad } }
                visible: opacity > 0
                x: parent.width - width + 18
                y: -4
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 5
                color: Theme.danger
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: lang.tr["acc.expiredTag"]
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.weight: Font.Black
                }
            }
            Rectangle {
                objectName: "removeMark"
                opacity: tile.editing ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: tile.fadeMs; easing.type: Easing.InOutQuad } }
                visible: opacity > 0
                x: parent.width - width + 6
                y: -6
                width: 26
                height: 26
                radius: 13
                color: "white"
                Icon { anchors.centerIn: parent; name: "minus.circle.fill"; size: 24; color: Theme.danger }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.username
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.serverName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (tile.expired ? lang.tr["acc.expired"] : lang.tr["acc.exp"]) + " " + tile.expDateText
                  + "\n" + tile.expTimeText
            textFormat: Text.PlainText
            maximumLineCount: 2
            color: Theme[tile.tone]
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}
