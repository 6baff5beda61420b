import QtQuick
import Lumora

// The live preview's large clock: the time over the date, every 20 s.
Column {
    id: clock
    property real clockHeight: 80
    property int tick: 0
    spacing: 2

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
        anchors.horizontalCenter: parent.horizontalCenter
        text: (clock.tick, lang.clockTime())
        font.family: Theme.fontFamily
        font.pixelSize: Math.max(8, 0.78 * clock.clockHeight)
        font.weight: Font.Black
        color: Theme.text
    }
    EvenDigits {
        anchors.horizontalCenter: parent.horizontalCenter
        text: (clock.tick, lang.code, lang.clockDate())
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.muted
    }
}
