import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Playback
import Lumora.PlayerUi

// The small preview player of the live list: video only, with a spinner
// while loading, the reconnect line while retrying and an icon after a
// failure. It makes its own controller (automatic engine) once and stops it
// when it goes away, however that happens. The host makes a new one for each
// channel (keyed by the channel id), for example:
//
//   Repeater {
//       model: selectedId ? [selectedId] : []
//       InlinePlayer { item: selectedItem }
//   }
//
// and drops it while the full player shows the channel (one account must not
// play it twice). Expanding to the full player: `playback.openFull = true`,
// then open the PlayerView with the same item.
Item {
    id: root
    property var item
    property QtObject ctl: null
    readonly property int state: ctl ? ctl.state : 0

    Component.onCompleted: ctl = viewModels.makeInlineController(item, root)
    Component.onDestruction: if (ctl) ctl.stop()

    Rectangle { anchors.fill: parent; color: "black" }

    PlayerSurface {
        anchors.fill: parent
        ctl: root.ctl
        enabled: false
    }

    Spinner {
        anchors.centerIn: parent
        visible: root.ctl !== null && root.state === 0
        running: visible
        color: "white"
    }
    Text {
        objectName: "retryLine"
        anchors.centerIn: parent
        visible: root.state === 2
        text: lang.tr["pl.retry"] + " " + (root.ctl ? root.ctl.retryAttempt : 0) + " " + lang.tr["pl.of"] + " 5"
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    Icon {
        objectName: "failedIcon"
        anchors.centerIn: parent
        visible: root.state === 3
        name: "wifi.exclamationmark"
        color: Theme.muted
    }
}
