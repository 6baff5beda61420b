import QtQuick
import Lumora

// One line of text that, while `active` and wider than its room by more
// than 4 points, glides left until its end shows and back, at 30 points a
// second; an overflowing line fades out over its last tenth into `backdrop`,
// the opaque colour under the line. A line that comes to fit while it glides
// (its room grew, or its text or font changed) goes back to its start and
// stays; one whose overflow changes glides over the new length.
Item {
    id: marquee
    property string text
    property font font
    property color color: Theme.text
    property color backdrop: Theme.bg
    property bool active: false

    readonly property real overflow: label.implicitWidth - width
    readonly property bool overflows: overflow > 4
    readonly property bool gliding: glide.running

    implicitHeight: label.implicitHeight
    clip: true

    Text {
        id: label
        objectName: "marqueeLabel"
        x: 0
        text: marquee.text
        textFormat: Text.PlainText
        font: marquee.font
        color: marquee.color
    }
    // The fade over the last tenth, only when the line does not fit: the
    // backdrop painted over the text, far cheaper than masking the line.
    Rectangle {
        visible: marquee.overflows
        x: marquee.width * 0.9
        width: marquee.width - x
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(marquee.backdrop.r, marquee.backdrop.g, marquee.backdrop.b, 0) }
            GradientStop { position: 1; color: marquee.backdrop }
        }
    }

    SequentialAnimation {
        id: glide
        loops: Animation.Infinite
        PauseAnimation { duration: 600 }
        NumberAnimation {
            target: label; property: "x"
            to: -(marquee.overflow + 6)
            duration: Math.max(1, (marquee.overflow / 30) * 1000)
            easing.type: Easing.Linear
        }
        NumberAnimation {
            target: label; property: "x"
            to: 0
            duration: Math.max(1, (marquee.overflow / 30) * 1000)
            easing.type: Easing.Linear
        }
    }
    NumberAnimation { id: back; target: label; property: "x"; to: 0; duration: 200; easing.type: Easing.OutQuad }

    function run() {
        if (active && overflows) {
            back.stop()
            label.x = 0
            glide.restart()
        } else {
            glide.stop()
            if (label.x !== 0)
                back.restart()
        }
    }
    onActiveChanged: run()
    onOverflowsChanged: if (active || glide.running) run()
    // The glide's ends are taken when it starts: a new length starts it again.
    onOverflowChanged: if (glide.running) run()
}
