import QtQuick
import Lumora
import Lumora.Home

// The account menu: its label (avatar, optionally the name, a chevron) and
// its four items.
LumMenu {
    id: menu
    objectName: "userMenu"
    required property HomeModel model
    property bool showName: true
    property real nameMax: 90

    title: model.userName
    items: [
        { title: lang.tr["acct.info"], icon: "info.circle", action: () => menu.model.showAccountInfo() },
        { title: lang.tr["home.switch"], icon: "person.2", action: () => menu.model.switchUser() },
        { title: lang.tr["home.addUser"], icon: "person.badge.plus", action: () => menu.model.addUser() },
        { title: lang.tr["home.logout"], icon: "rectangle.portrait.and.arrow.right", destructive: true,
          action: () => menu.model.logout() }
    ]

    Rectangle {
        width: row.implicitWidth + 20
        height: row.implicitHeight + 12
        radius: height / 2
        color: Theme.card
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: Theme.primary
                Icon { anchors.centerIn: parent; name: "person.fill"; size: 15; color: "white" }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: menu.showName
                width: Math.min(implicitWidth, menu.nameMax)
                text: menu.model.userName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 11
                color: Theme.muted
                font.weight: Font.Bold
            }
        }
    }
}
