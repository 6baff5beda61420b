import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Lumora
import Lumora.AccountsUi

// A stand-in screen with the bell, the notices chip and the messages overlay,
// under the account overlays, over the application's own services.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 620
    visible: true
    color: Theme.bg
    font.family: Theme.fontFamily
    property QtObject messages: viewModels.makeMessagesUI("after")

    Item {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: 16
            LogoImage { anchors.horizontalCenter: parent.horizontalCenter; logoWidth: 240 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: (app.sessionAccount.username || "") + "  ·  " + app.sessionServerName
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
            }
        }
        Row {
            anchors { top: parent.top; right: parent.right; margins: 20 }
            spacing: 12
            NoticesChip { objectName: "noticesChip"; ui: window.messages; anchors.verticalCenter: parent.verticalCenter }
            BellButton { objectName: "bell"; ui: window.messages }
        }
        MessagesOverlay {
            anchors.fill: parent
            ui: window.messages
        }
    }
    AccountOverlays {
        anchors.fill: parent
    }
}
