import QtQuick
import Lumora

// A picture from the network, drawn at the size of its frame: filling the
// frame (cropped) or, with `fit`, inside it. Until it has loaded, and when it
// cannot load (no address we load, a failed request, data that is no
// picture), the fallback symbol on the card colour stands in its place.
Item {
    id: root
    property string url
    property string fallback: "photo"
    property bool fit: false
    readonly property bool loaded: image.status === Image.Ready
    readonly property url address: RemoteImages.address(url)

    Rectangle {
        anchors.fill: parent
        color: Theme.card
        visible: !root.loaded
        Icon {
            anchors.centerIn: parent
            name: root.fallback
            color: Theme.muted
            opacity: 0.6
            size: Math.max(12, Math.min(32, Math.min(root.width, root.height) * 0.25))
        }
    }

    Image {
        id: image
        anchors.fill: parent
        asynchronous: true
        // No request before the frame has its size. The picture is decoded at
        // that size rounded up to a step of 32 points, so a frame that changes
        // size a little (a window being resized) keeps its picture instead of
        // loading it anew at every step.
        source: root.width > 0 && root.height > 0 ? root.address : ""
        sourceSize.width: Math.ceil(root.width / 32) * 32
        sourceSize.height: Math.ceil(root.height / 32) * 32
        fillMode: root.fit ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        clip: !root.fit
        visible: root.loaded
        smooth: true
    }
}
