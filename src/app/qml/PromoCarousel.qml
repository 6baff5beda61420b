import QtQuick
import QtQuick.Controls
import Lumora

// The operator's promotions, one picture at a time: with two or more, the
// next one fades in every 5 s (in 0.5 s) and on a click (in 0.4 s), with page dots; with none, a
// short note. `promos` is a promotion list (viewModels.makePromos()); the
// host gives the carousel its size.
Item {
    id: carousel
    property var promos: null
    readonly property int count: promos ? promos.count : 0

    CarouselState {
        id: cs
        objectName: "carouselState"
        count: carousel.count
    }

    Timer {
        interval: 5000
        repeat: true
        running: cs.rotates && carousel.visible
        onTriggered: cs.tick()
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 20
        color: Theme.card
    }

    // The empty note.
    Column {
        visible: carousel.count === 0
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "sparkles"
            size: 30
            color: Theme.gold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: lang.tr["home.promoEmpty"]
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.muted
        }
    }

    // The pictures, cross-fading; the frame's corners are rounded over them.
    Repeater {
        model: carousel.promos
        delegate: Item {
            id: slide
            required property int index
            required property url image
            anchors.fill: parent
            readonly property bool current: index === cs.shown
            // Loaded when first shown, then kept: coming round again costs nothing.
            property bool wanted: false
            onCurrentChanged: if (current) wanted = true
            Component.onCompleted: if (current) wanted = true
            opacity: current ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: cs.fadeMs; easing.type: Easing.InOutQuad } }
            visible: opacity > 0
            Image {
                id: picture
                objectName: "promoPicture"
                anchors.fill: parent
                source: slide.wanted ? slide.image : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                sourceSize.width: Math.ceil(carousel.width)
            }
            Spinner {
                objectName: "promoSpinner"
                anchors.centerIn: parent
                visible: picture.status !== Image.Ready
                running: visible && slide.current
                color: Theme.primary
            }
        }
    }

    RoundedCorners {
        anchors.fill: parent
        radius: 20
    }

    // The page dots.
    Row {
        objectName: "promoDots"
        visible: cs.rotates
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 10 }
        spacing: 6
        Repeater {
            model: carousel.count
            Rectangle {
                required property int index
                width: index === cs.index ? 18 : 7
                Behavior on width { NumberAnimation { duration: cs.fadeMs; easing.type: Easing.InOutQuad } }
                height: 7
                radius: 3.5
                color: index === cs.index ? "white" : Qt.rgba(1, 1, 1, 0.4)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Theme.line2
    }

    MouseArea {
        objectName: "promoClick"
        anchors.fill: parent
        onClicked: cs.click()
    }
}
