import QtQuick
import Lumora

// A symbol by name ("play.fill", "checkmark", ...), drawn from the icon font.
// `size` is the point size of the text the symbol stands beside.
Text {
    id: root
    property string name
    property real size: 17

    text: Icons.glyph(name)
    color: Theme.text
    textFormat: Text.PlainText
    font.family: Icons.family
    // The icon glyphs fill about 20/24 of their em box; scaled up they match
    // the height of a symbol set beside text of that point size.
    font.pixelSize: Math.round(size * 1.2)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
