import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.Shell

PlaceholderScreen {
    id: screen
    routeName: "login"
    property bool showBack: false
    property bool busy: false
    property string errorKey: ""

    function submit() {
        if (user.text.trim() === "") { errorKey = "login.errUser"; return }
        if (pass.text === "") { errorKey = "login.errPass"; return }
        errorKey = ""
        busy = true
        app.submitLogin(user.text, pass.text, remember.checked)
    }

    Connections {
        target: app
        function onLoginFinished(ok, key) {
            screen.busy = false
            screen.errorKey = key
        }
    }

    LogoImage { Layout.alignment: Qt.AlignHCenter; logoWidth: 200 }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["login.title"]
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
    TextField {
        id: user
        objectName: "userField"
        Layout.fillWidth: true
        placeholderText: lang.tr["login.userPh"]
        color: Theme.text
        onAccepted: pass.forceActiveFocus()
    }
    TextField {
        id: pass
        objectName: "passwordField"
        Layout.fillWidth: true
        placeholderText: lang.tr["login.passPh"]
        echoMode: TextInput.Password
        color: Theme.text
        onAccepted: screen.submit()
    }
    CheckBox {
        id: remember
        checked: true
        text: lang.tr["login.remember"]
        palette.windowText: Theme.soft
    }
    Text {
        objectName: "loginError"
        Layout.fillWidth: true
        visible: screen.errorKey !== ""
        text: screen.errorKey !== "" ? lang.tr[screen.errorKey] : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.danger
    }
    PrimaryButton {
        objectName: "signInButton"
        Layout.fillWidth: true
        enabled: !screen.busy
        text: screen.busy ? lang.tr["login.loading"] : lang.tr["login.enter"]
        onClicked: screen.submit()
    }
    GhostButton {
        Layout.fillWidth: true
        visible: screen.showBack
        icon.name: "chevron.left"
        text: lang.tr["menu.home"]
        onClicked: app.goAccounts()
    }
}
