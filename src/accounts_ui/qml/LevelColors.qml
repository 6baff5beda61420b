pragma Singleton
import QtQuick
import Lumora

// The fixed colours of the account dialogs and the connection test.
QtObject {
    readonly property color whatsApp: Qt.rgba(37 / 255, 211 / 255, 102 / 255, 1)
    readonly property color active: Qt.rgba(57 / 255, 217 / 255, 138 / 255, 1)
    readonly property color ok: Qt.rgba(57 / 255, 217 / 255, 138 / 255, 1)
    readonly property color warn: Qt.rgba(255 / 255, 182 / 255, 30 / 255, 1)
    readonly property color bad: Qt.rgba(232 / 255, 56 / 255, 79 / 255, 1)

    // An info line's value colour: "danger", "active" or plain text.
    function tone(name) {
        return name === "danger" ? Theme.danger : name === "active" ? active : Theme.text
    }
    // A speed-test level's colour: "ok", "warn" or "bad".
    function level(name) {
        return name === "ok" ? ok : name === "warn" ? warn : bad
    }
}
