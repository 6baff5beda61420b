import QtQuick
import Lumora.AccountsUi

// The QR code of `text` on a white rounded card, drawn without smoothing so
// the modules stay sharp; a white square when the text cannot be encoded.
Rectangle {
    property string text
    radius: 10
    color: "white"
    Image {
        objectName: "qrImage"
        anchors.fill: parent
        anchors.margins: 8
        source: parent.text !== "" ? QrCodes.source(parent.text) : ""
        fillMode: Image.PreserveAspectFit
        smooth: false
        mipmap: false
        cache: false
    }
}
