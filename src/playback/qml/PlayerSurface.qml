import QtQuick
import QtQuick.Window
import QtMultimedia

// The video area of a player: black, with the picture of whichever engine
// plays. Both engines draw into this VideoOutput's sink. It tells the
// controller its size, and when the window is minimised or hidden and
// shown again.
Rectangle {
    id: root

    // The PlayerController that plays here.
    property QtObject ctl: null

    color: "black"

    VideoOutput {
        id: video
        anchors.fill: parent
        // The aspect choice is applied here for both engines: libVLC hands over
        // its pictures uncropped and unstretched, whatever its own settings say.
        fillMode: root.ctl ? root.fillFor(root.ctl.gravityIndex) : VideoOutput.PreserveAspectFit
    }

    function fillFor(index) {
        return index === 1 ? VideoOutput.PreserveAspectCrop
             : index === 2 ? VideoOutput.Stretch
             : VideoOutput.PreserveAspectFit
    }

    function attach() {
        if (!root.ctl)
            return
        root.ctl.setVideoSink(video.videoSink)
        root.reportSize()
    }

    function reportSize() {
        if (root.ctl && root.width > 0 && root.height > 0)
            root.ctl.setViewSize(root.width, root.height)
    }

    property bool hiddenReported: false

    function followWindow() {
        const w = root.Window.window
        if (!root.ctl || !w)
            return
        const away = w.visibility === Window.Minimized || w.visibility === Window.Hidden || !w.visible
        if (away && !root.hiddenReported) {
            root.hiddenReported = true
            root.ctl.onHidden()
        } else if (!away && root.hiddenReported) {
            root.hiddenReported = false
            root.ctl.onShown()
        }
    }

    onCtlChanged: attach()
    onWidthChanged: reportSize()
    onHeightChanged: reportSize()
    Component.onCompleted: attach()

    Connections {
        target: root.ctl
        ignoreUnknownSignals: true
        // The other engine takes over the same sink.
        function onUsingVLCChanged() { root.attach() }
    }

    Connections {
        target: root.Window.window
        ignoreUnknownSignals: true
        function onVisibilityChanged() { root.followWindow() }
        function onVisibleChanged() { root.followWindow() }
    }
}
