import QtQuick

// A layer of the section screen (a detail page, the player) that fades in
// when it is given something to show and fades out when it loses it. The
// content is built from `component` and reads `layer.held`: the value while
// there is one, and the last one while the layer fades out, so the leaving
// page or player stays whole until it is gone. A value given again while the
// layer is still fading out gets a new build. Instead of `component`, the
// content may be a file given by its address (`source`), made with the
// properties `properties(held)` returns: that file, and everything it
// imports, is read only when the layer first shows.
Item {
    id: layer
    property var value: null
    property Component component
    property url source
    property var properties: null
    property int duration: 250
    property var held: null
    readonly property bool active: loader.active
    readonly property alias item: loader.item
    // Whether the layer has a value now (it may still be fading either way).
    readonly property bool shown: value !== null && value !== undefined

    opacity: shown ? 1 : 0
    visible: opacity > 0
    // A leaving layer takes no clicks.
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: layer.duration; easing.type: Easing.InOutQuad } }

    property bool wasShown: false
    onValueChanged: {
        // Read from the value itself: `shown` may not have followed it yet.
        const now = value !== null && value !== undefined
        if (now && !wasShown && held !== null)
            held = null
        if (now)
            held = value
        wasShown = now
    }
    onVisibleChanged: if (!visible && (value === null || value === undefined)) held = null

    // A file's content is made with the properties of the value it shows: the
    // file is given anew for each build, and taken back when the layer empties
    // (so that the loader, made active again, cannot rebuild the last one).
    onHeldChanged: {
        if (String(source) === "")
            return
        if (held === null)
            loader.source = ""
        else if (loader.item === null)
            loader.setSource(source, properties ? properties(held) : {})
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: layer.held !== null
        sourceComponent: layer.component
    }
}
