import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.AccountsUi

// The card with the two boxes, the remember switch, the error row and the
// enter (and back) buttons, over a LoginModel.
Rectangle {
    id: card
    required property LoginModel model
    property bool showBack: false

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48
    radius: 20
    color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.6)
    border.width: 1
    border.color: Theme.line2

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            text: lang.tr["login.title"]
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Bold
        }

        LumField {
            Layout.fillWidth: true
            label: lang.tr["login.user"]
            error: card.model.errField === 1 || card.model.errField === 3
            onTapped: userField.forceActiveFocus()
            Icon { name: "person"; color: Theme.muted }
            TextField {
                id: userField
                objectName: "userField"
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                text: card.model.user
                onTextEdited: card.model.user = text
                placeholderText: lang.tr["login.userPh"]
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                background: null
                leftPadding: 0
                onAccepted: passField.forceActiveFocus()
            }
        }

        LumField {
            Layout.fillWidth: true
            label: lang.tr["login.pass"]
            error: card.model.errField === 2 || card.model.errField === 3
            onTapped: passField.forceActiveFocus()
            Icon { name: "lock"; color: Theme.muted }
            TextField {
                id: passField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                text: card.model.pass
                onTextEdited: card.model.pass = text
                placeholderText: lang.tr["login.passPh"]
                echoMode: card.model.showPass ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                background: null
                leftPadding: 0
                onAccepted: card.model.submit()
            }
            Icon {
                objectName: "showPassButton"
                name: card.model.showPass ? "eye.slash" : "eye"
                color: Theme.muted
                Accessible.role: Accessible.Button
                Accessible.name: card.model.showPass ? lang.tr["login.hide"] : lang.tr["login.show"]
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: card.model.showPass = !card.model.showPass
                }
            }
        }

        Switch {
            id: rememberSwitch
            objectName: "rememberSwitch"
            checked: card.model.remember
            onToggled: card.model.remember = checked
            padding: 0
            spacing: 10
            indicator: Rectangle {
                x: rememberSwitch.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 24
                radius: 12
                color: rememberSwitch.checked ? Theme.primary : Theme.line
                Rectangle {
                    x: rememberSwitch.checked ? parent.width - width - 2 : 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: "white"
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
            }
            contentItem: Text {
                leftPadding: rememberSwitch.indicator.width + rememberSwitch.spacing
                text: lang.tr["login.remember"]
                textFormat: Text.PlainText
                color: Theme.soft
                font.family: Theme.fontFamily
                font.pixelSize: 14
                verticalAlignment: Text.AlignVCenter
            }
        }

        Rectangle {
            objectName: "loginError"
            Layout.fillWidth: true
            visible: card.model.error !== ""
            implicitHeight: errRow.implicitHeight + 24
            radius: 12
            color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.14)
            border.width: 1
            border.color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.5)
            RowLayout {
                id: errRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignTop
                    name: "exclamationmark.circle.fill"
                    size: 14
                    color: "#FFC2CB"
                }
                Text {
                    objectName: "loginErrorText"
                    Layout.fillWidth: true
                    text: card.model.error
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: "#FFC2CB"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }

        PrimaryButton {
            objectName: "signInButton"
            Layout.fillWidth: true
            enabled: !card.model.loading
            text: card.model.loading ? lang.tr["login.loading"] : lang.tr["login.enter"]
            onClicked: card.model.submit()
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                visible: card.model.loading
                running: visible
                width: 22
                height: 22
                color: "white"
            }
        }

        GhostButton {
            objectName: "backButton"
            Layout.fillWidth: true
            visible: card.showBack
            icon.name: "chevron.left"
            text: lang.tr["acc.back"]
            onClicked: app.goAccounts()
        }
    }
}
