import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora

// The frame of the account dialogs: a backdrop whose tap closes the dialog,
// and a card at most `cardWidth` wide that scrolls when the window is short.
Item {
    id: shell
    property real cardWidth: 440
    property bool danger: false
    signal close()
    default property alias content: column.data

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(8 / 255, 4 / 255, 16 / 255, 0.82)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true // nothing under the dialog is hovered
            onClicked: shell.close()
            onWheel: function (w) { w.accepted = true }
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(shell.cardWidth, shell.width - 48)
        height: Math.min(column.implicitHeight + 40, shell.height - 48)
        radius: 20
        color: Theme.card
        border.width: 1
        border.color: shell.danger ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.55) : Theme.line
        MouseArea { anchors.fill: parent } // taps on the card stay on it

        Flickable {
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            contentHeight: column.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            ColumnLayout {
                id: column
                x: 19
                y: 19
                width: card.width - 40
                spacing: 12
            }
        }
    }
}
