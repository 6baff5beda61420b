import QtQuick
import QtQuick.Controls
import Lumora

// "Loading…" with a spinner, while a detail page waits for the server.
Row {
    spacing: 8
    Spinner {
        objectName: "loadingSpinner"
        width: 22; height: 22
        running: visible
        color: Theme.primary
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: lang.tr["vod.loading"]
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.muted
    }
}
