import QtQuick
import QtQuick.Layouts
import Lumora
import Lumora.PlayerUi
import Lumora.Shell

PlaceholderScreen {
    id: screen
    property string section
    routeName: "section · " + section

    // The player slot: while it holds an item the player lies over the screen.
    property var playing: null

    Text {
        Layout.alignment: Qt.AlignHCenter
        text: lang.tr["home." + screen.section] || ""
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
    PrimaryButton {
        objectName: "playFirstButton"
        Layout.fillWidth: true
        visible: screen.section !== "series"
        icon.name: "play.fill"
        text: lang.tr["vod.play"]
        onClicked: screen.playing = viewModels.firstItem(screen.section)
    }
    GhostButton {
        Layout.fillWidth: true
        icon.name: "house.fill"
        text: lang.tr["menu.home"]
        onClicked: app.goHome()
    }

    Loader {
        objectName: "playerSlot"
        parent: screen
        anchors.fill: parent
        z: 10
        active: screen.playing !== null && screen.playing !== undefined
        opacity: status === Loader.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        sourceComponent: PlayerView {
            item: screen.playing
            engine: app.engineRaw
            onClose: screen.playing = null
        }
    }
}
