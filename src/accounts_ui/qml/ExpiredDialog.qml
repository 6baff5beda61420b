import QtQuick
import QtQuick.Layouts
import Lumora

// The account has expired: who, which plan, since when, and the way to renew.
DialogShell {
    id: dialog
    required property QtObject model
    readonly property string link: model.links.link(model.expiredUser)

    objectName: "expiredDialog"
    cardWidth: 640
    danger: true
    onClose: model.closeExpired()

    LogoImage { Layout.alignment: Qt.AlignHCenter; logoWidth: 110 }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 10
        Rectangle { width: 14; height: 14; radius: 7; color: Theme.danger }
        Text {
            text: lang.tr["acct.goneTitle"]
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 21
            font.bold: true
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 22
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            InfoBox {
                Layout.fillWidth: true
                Repeater {
                    model: dialog.model.expiredRows
                    InfoLine {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                        valueColor: LevelColors.tone(modelData.tone)
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: lang.tr["acct.goneMsg"]
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.soft
                font.pixelSize: 15
            }
            Text {
                text: dialog.model.links.pretty
                textFormat: Text.PlainText
                color: LevelColors.whatsApp
                font.pixelSize: 22
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: lang.tr["acct.web"]
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.gold2
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            RowLayout {
                spacing: 10
                WhatsAppButton {
                    objectName: "expiredOpenWa"
                    text: lang.tr["acct.openWa"]
                    onClicked: dialog.model.links.open(dialog.model.expiredUser)
                }
                CloseButton {
                    text: lang.tr["acct.dismiss"]
                    onClicked: dialog.model.closeExpired()
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
            QRCodeView {
                Layout.preferredWidth: 170
                Layout.preferredHeight: 170
                Layout.alignment: Qt.AlignHCenter
                text: dialog.link
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: lang.tr["acct.scan"]
                textFormat: Text.PlainText
                color: Theme.muted
                font.pixelSize: 12
            }
        }
    }
}
