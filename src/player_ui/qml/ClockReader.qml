import QtQuick

// The one place that follows a playback clock: the items inside read `time`
// and `duration` from here, so a clock tick re-evaluates only them and
// nothing else of the screen.
Item {
    id: reader
    property QtObject clock
    readonly property real time: clock ? clock.time : 0
    readonly property real duration: clock ? clock.duration : 0

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
