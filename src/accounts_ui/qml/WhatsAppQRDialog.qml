import QtQuick
import QtQuick.Layouts
import Lumora

// The renewal link of one user as a QR code, with the chat button and the number.
DialogShell {
    id: dialog
    required property QtObject model
    readonly property string link: model.links.link(model.qrUser)

    objectName: "qrDialog"
    cardWidth: 620
    onClose: model.closeQr()

    RowLayout {
        Layout.fillWidth: true
        spacing: 24
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14
            LogoImage { Layout.alignment: Qt.AlignHCenter; logoWidth: 170 }
            Text {
                Layout.fillWidth: true
                text: lang.tr["acct.qrMsg"]
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.soft
                font.pixelSize: 14
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                WhatsAppButton {
                    objectName: "qrOpenWa"
                    text: lang.tr["acct.openWa"]
                    onClicked: dialog.model.links.open(dialog.model.qrUser)
                }
                CloseButton {
                    text: lang.tr["acct.close"]
                    onClicked: dialog.model.closeQr()
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 10
            QRCodeView {
                objectName: "qrCode"
                Layout.preferredWidth: 190
                Layout.preferredHeight: 190
                Layout.alignment: Qt.AlignHCenter
                text: dialog.link
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Rectangle {
                    width: 30; height: 30; radius: 15
                    color: LevelColors.whatsApp
                    Icon { anchors.centerIn: parent; name: "bubble.left.fill"; size: 13; color: "white" }
                }
                Text {
                    text: dialog.model.links.pretty
                    textFormat: Text.PlainText
                    color: LevelColors.whatsApp
                    font.pixelSize: 20
                    font.bold: true
                }
            }
        }
    }
}
