import QtQuick
import Lumora

// A small clock: the time over the date, in the interface language,
// refreshed every 20 s. Centred, or aligned to the trailing edge.
Column {
    id: clock
    property bool center: false
    // Bumped by the timer; the texts are read again on each bump.
    property int tick: 0

    spacing: 1

    Timer {
        interval: 20000
        repeat: true
        running: clock.visible
        onTriggered: clock.tick++
    }
    // The timer stops while the clock is hidden (under the player, say): shown
    // again, it reads the time at once.
    onVisibleChanged: if (visible) tick++

    // Digits of equal width: the clock keeps its width as the minutes turn.
    EvenDigits {
        objectName: "clockTime"
        anchors.horizontalCenter: clock.center ? parent.horizontalCenter : undefined
        anchors.right: clock.center ? undefined : parent.right
        text: (clock.tick, lang.clockTime())
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Bold
        color: Theme.text
    }
    EvenDigits {
        objectName: "clockDate"
        anchors.horizontalCenter: clock.center ? parent.horizontalCenter : undefined
        anchors.right: clock.center ? undefined : parent.right
        text: (clock.tick, lang.code, lang.clockDate())
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: Theme.muted
    }
}
