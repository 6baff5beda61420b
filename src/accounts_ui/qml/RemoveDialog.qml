import QtQuick
import Lumora

// The confirmation before a saved account is removed: a dimmed window, the
// title and note, remove (destructive) and cancel. A click outside cancels.
Item {
    id: dialog
    signal remove()
    signal cancel()
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.cancel() }
    }
    Keys.onEscapePressed: dialog.cancel()
    onVisibleChanged: if (visible) forceActiveFocus()

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(380, parent.width - 40)
        height: box.implicitHeight + 48
        radius: 18
        color: Theme.card
        border.width: 1
        border.color: Theme.line
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: lang.tr["acc.confirm"]
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: lang.tr["acc.confirmNote"]
                textFormat: Text.PlainText
                color: Theme.soft
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            GhostButton {
                objectName: "confirmRemoveButton"
                width: parent.width
                danger: true
                text: lang.tr["acc.remove"]
                onClicked: dialog.remove()
            }
            GhostButton {
                objectName: "cancelRemoveButton"
                width: parent.width
                text: lang.tr["cancel"]
                onClicked: dialog.cancel()
            }
        }
    }
}
