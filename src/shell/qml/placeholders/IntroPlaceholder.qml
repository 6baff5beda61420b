import QtQuick
import Lumora
import Lumora.Shell

// Stands in for the intro animation: shows the logo briefly, refreshes the
// configuration once, then reports that it is done.
Item {
    id: intro
    signal finished()
    property bool done: false

    LogoImage {
        anchors.centerIn: parent
        logoWidth: 320
        opacity: intro.done ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }

    Timer {
        interval: 1200
        running: true
        onTriggered: {
            intro.done = true
            intro.finished()
        }
    }

    Component.onCompleted: remote.refreshNow()
}
