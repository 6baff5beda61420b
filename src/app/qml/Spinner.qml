import QtQuick
import QtQuick.Controls
import Lumora

// The busy indicator of every screen, drawn in `color`. The style's own
// indicator takes the palette's dark colour, which the window sets to a faint
// line colour: on the dark screens it would hardly show.
BusyIndicator {
    property color color: Theme.muted
    palette.dark: color
}
