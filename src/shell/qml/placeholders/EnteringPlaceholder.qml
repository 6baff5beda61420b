import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.Shell

PlaceholderScreen {
    id: screen
    routeName: "entering"
    property var account: ({})
    property string errorKey: ""
    property bool busy: true

    function tryEnter() {
        errorKey = ""
        busy = true
        app.submitEnter(account.id)
    }

    Connections {
        target: app
        function onEnterFinished(ok, key) {
            screen.busy = false
            screen.errorKey = key
        }
    }
    Component.onCompleted: tryEnter()

    Text {
        Layout.alignment: Qt.AlignHCenter
        text: screen.account.username || ""
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
    BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: screen.busy; visible: screen.busy }
    Text {
        Layout.fillWidth: true
        visible: screen.errorKey !== ""
        text: screen.errorKey !== "" ? lang.tr[screen.errorKey] : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.danger
    }
    PrimaryButton {
        Layout.fillWidth: true
        visible: !screen.busy && screen.errorKey !== ""
        text: lang.tr["login.enter"]
        onClicked: screen.tryEnter()
    }
    GhostButton {
        Layout.fillWidth: true
        visible: !screen.busy
        icon.name: "chevron.left"
        text: lang.tr["menu.home"]
        onClicked: app.goAccounts()
    }
}
