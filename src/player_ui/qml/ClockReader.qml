import QtQuick

// The one place that follows a playback clock: the items inside read `time`
// and `duration` from here, so a clock tick re-evaluates only them and
// nothing else of the screen. Hidden (the controls faded out), the reader
// stops following: nothing unseen changes with each tick, and the values are
// read again the moment it shows. What the items compute must use `time`
// or `duration`: a read whose value goes unused is compiled away, and with it
// the item's following of the reader.
Item {
    id: reader
    property QtObject clock
    readonly property real time: m_time
    readonly property real duration: m_duration

    property real m_time: 0
    property real m_duration: 0

    function read() {
        m_time = clock ? clock.time : 0
        m_duration = clock ? clock.duration : 0
    }

    onClockChanged: read()
    onVisibleChanged: if (visible) read()

    Connections {
        target: reader.visible ? reader.clock : null
        function onTimeChanged() { reader.m_time = reader.clock.time }
        function onDurationChanged() { reader.m_duration = reader.clock.duration }
    }

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
