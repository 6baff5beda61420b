import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.Shell

PlaceholderScreen {
    routeName: "accounts"
    Component.onCompleted: remote.refreshNow()

    Repeater {
        model: accounts.accounts
        delegate: GhostButton {
            required property var modelData
            Layout.fillWidth: true
            icon.name: "person.crop.circle"
            text: modelData.username + "  ·  " + modelData.serverName
            labelColor: app.isExpiredAt(modelData.username, modelData.expDate) ? Theme.danger : Theme.text
            onClicked: app.goEntering(modelData.id)
        }
    }
    PrimaryButton {
        Layout.fillWidth: true
        icon.name: "person.badge.plus"
        text: lang.tr["home.addUser"]
        onClicked: app.goLogin(true)
    }
}
