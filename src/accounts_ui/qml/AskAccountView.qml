import QtQuick
import QtQuick.Layouts
import Lumora

// The sign-in screen's offer of a new account: a QR code of the request link
// and a button that opens it. `links`: a WhatsAppLinks (viewModels.makeWhatsAppLinks()).
ColumnLayout {
    id: ask
    required property QtObject links
    spacing: 10
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["acct.noAccount"]
        textFormat: Text.PlainText
        color: Theme.soft
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    QRCodeView {
        Layout.preferredWidth: 130
        Layout.preferredHeight: 130
        Layout.alignment: Qt.AlignHCenter
        text: ask.links.link("")
    }
    WhatsAppButton {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["acct.ask"]
        onClicked: ask.links.open("")
    }
}
