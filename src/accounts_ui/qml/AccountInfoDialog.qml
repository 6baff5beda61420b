import QtQuick
import QtQuick.Layouts
import Lumora

// The signed-in account: user, plan, status, expiry, days left, version.
DialogShell {
    id: dialog
    required property QtObject model

    objectName: "accountInfoDialog"
    cardWidth: 440
    onClose: model.closeInfo()

    LogoImage { Layout.alignment: Qt.AlignHCenter; logoWidth: 120 }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["acct.info"]
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }
    InfoBox {
        Layout.fillWidth: true
        Repeater {
            model: dialog.model.infoRows
            InfoLine {
                required property var modelData
                label: modelData.label
                value: modelData.value
                valueColor: LevelColors.tone(modelData.tone)
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        WhatsAppButton {
            objectName: "infoRenew"
            Layout.fillWidth: true
            text: lang.tr["acct.renew"]
            onClicked: dialog.model.renewFromInfo()
        }
        CloseButton {
            text: lang.tr["acct.close"]
            onClicked: dialog.model.closeInfo()
        }
    }
}
