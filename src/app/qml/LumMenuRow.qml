import QtQuick
import QtQuick.Controls
import Lumora

// One row of a LumMenu: an optional symbol and the title; a submenu entry
// ends with a chevron. Destructive rows are drawn in the danger colour.
MenuItem {
    id: control
    property string iconName: subMenu ? subMenu.iconName : ""
    property bool destructive: false

    font.family: Theme.fontFamily
    font.pixelSize: 14
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(30, contentItem.implicitHeight + topPadding + bottomPadding)

    readonly property color textColor: !enabled ? Theme.muted
                                                : destructive ? Theme.danger : Theme.text

    contentItem: Item {
        implicitWidth: row.implicitWidth + (control.subMenu ? 28 : 0)
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: 8
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                visible: control.iconName !== ""
                name: control.iconName
                size: 13
                color: control.textColor
                width: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.textColor
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    arrow: Icon {
        visible: control.subMenu !== null
        name: "chevron.right"
        size: 12
        color: Theme.muted
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
    }
    indicator: null
    background: Rectangle {
        implicitHeight: 30
        radius: 6
        color: control.highlighted ? Theme.cardOn : "transparent"
    }
}
