import QtQuick
import QtQuick.Controls
import Lumora

// The category column folded to a 46-point strip: a click, or the pointer
// entering it, opens the column again.
Rectangle {
    id: strip
    property var screen
    property var sectionModel

    width: 46
    color: Theme.side

    HoverHandler {
        onHoveredChanged: if (hovered) strip.screen.catsOpen = true
    }
    MouseArea {
        objectName: "catsStrip"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: strip.screen.catsOpen = true
        ToolTip.visible: containsMouse
        ToolTip.text: lang.tr["cats.title"]
        ToolTip.delay: 600
    }
    Column {
        anchors { top: parent.top; topMargin: 12; horizontalCenter: parent.horizontalCenter }
        spacing: 14
        Rectangle {
            width: 34; height: 34
            radius: 9
            color: "transparent"
            border.width: 1
            border.color: Theme.line
            Icon { anchors.centerIn: parent; name: "chevron.right.2"; size: 14; color: Theme.gold2 }
        }
        Item {
            width: 20; height: 200
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                anchors.centerIn: parent
                width: 200
                rotation: -90
                horizontalAlignment: Text.AlignHCenter
                text: strip.screen ? strip.screen.selTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.muted
            }
        }
    }
}
