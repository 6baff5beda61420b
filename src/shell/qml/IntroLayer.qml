import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Shell
import Lumora.Home

// The intro and, while a saved account is entered after it, the checking block.
// The intro's end calls the app state's afterIntro (wired where the intro's
// script is made); the configuration is refreshed meanwhile.
Item {
    id: layer

    Component.onCompleted: remote.refreshNow()

    IntroView {
        anchors.fill: parent
    }

    Column {
        objectName: "verifyingBlock"
        anchors.centerIn: parent
        spacing: 22
        opacity: app.verifying ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
        }

        LogoImage {
            anchors.horizontalCenter: parent.horizontalCenter
            logoWidth: 260
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            indeterminate: true
            palette.dark: Theme.gold
            palette.midlight: Theme.line2
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: lang.tr["intro.checking"]
            textFormat: Text.PlainText
            color: Theme.soft
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
