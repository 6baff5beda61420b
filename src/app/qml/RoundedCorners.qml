import QtQuick
import Lumora

// Rounds the corners of what lies under it: paints the ground's colour
// outside a rounded rectangle the size of this item, in its four corners
// only. Cheaper than clipping the content to the shape in a layer (an
// offscreen picture of the content and one of the mask, each the item's
// size); right where the item sits on a plain ground of that colour.
Item {
    id: corners
    property real radius: 12
    property color color: Theme.bg

    Repeater {
        model: 4
        Item {
            required property int index
            readonly property bool atRight: index % 2 === 1
            readonly property bool atBottom: index >= 2
            x: atRight ? corners.width - corners.radius : 0
            y: atBottom ? corners.height - corners.radius : 0
            width: corners.radius
            height: corners.radius
            clip: true
            // A ring whose inner edge is the circle of the corner's arc; it is
            // thick enough to reach the corner's point (radius x 0.42).
            Rectangle {
                readonly property real band: corners.radius / 2 + 2
                x: (parent.atRight ? -corners.radius : 0) - band
                y: (parent.atBottom ? -corners.radius : 0) - band
                width: 2 * (corners.radius + band)
                height: width
                radius: corners.radius + band
                color: "transparent"
                border.width: band
                border.color: corners.color
            }
        }
    }
}
