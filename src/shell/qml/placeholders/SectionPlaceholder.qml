import QtQuick
import QtQuick.Layouts
import Lumora
import Lumora.Shell

PlaceholderScreen {
    id: screen
    property string section
    routeName: "section · " + section

    Text {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["home." + screen.section] || ""
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
    GhostButton {
        Layout.fillWidth: true
        icon.name: "house.fill"
        text: lang.tr["menu.home"]
        onClicked: app.goHome()
    }
}
