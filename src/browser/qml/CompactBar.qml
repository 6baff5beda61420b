import QtQuick
import QtQuick.Controls
import Lumora

// The narrow section screen's top bar: home, the logo, the category menu
// (which selects without touching the search).
Rectangle {
    id: bar
    property var screen

    implicitHeight: 56
    color: Theme.side

    Row {
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 10
        RoundButton {
            objectName: "compactHome"
            width: 40; height: 40
            anchors.verticalCenter: parent.verticalCenter
            onClicked: app.goHome()
            background: Rectangle { radius: 20; color: Theme.card }
            contentItem: Icon { name: "house.fill"; size: 17; color: Theme.soft }
        }
        LogoImage {
            anchors.verticalCenter: parent.verticalCenter
            logoHeight: 28
        }
    }

    LumMenu {
        objectName: "compactCats"
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        title: lang.tr["cats.title"]
        rows: bar.screen ? bar.screen.categoryMenu : null
        onRowPicked: row => bar.screen.pickCategory(bar.screen.categoryMenu.selAt(row))
        Rectangle {
            width: catRow.implicitWidth + 24
            height: catRow.implicitHeight + 16
            radius: height / 2
            color: Theme.card
            Row {
                id: catRow
                anchors.centerIn: parent
                spacing: 6
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "folder.fill"; size: 14; color: Theme.gold }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(150, implicitWidth)
                    text: bar.screen ? bar.screen.selTitle : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 11; color: Theme.text }
            }
        }
    }
}
