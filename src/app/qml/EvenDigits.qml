import QtQuick
import Lumora

// One line of plain text whose digits all take the same width, that of the
// widest digit of the font, so a number that changes (a clock, a play time,
// a volume) keeps its width and never moves what stands beside it. The font
// has no switch for tabular figures here, so each character is laid in a
// cell: digits centred in cells of equal width, anything else at its own.
Row {
    id: root
    property string text
    property font font
    property color color: Theme.text

    readonly property var chars: Array.from(text)
    readonly property real digitWidth: {
        metrics.font // measured again when the font changes
        let widest = 0
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return Math.ceil(widest)
    }

    FontMetrics {
        id: metrics
        font: root.font
    }

    Repeater {
        model: root.chars.length
        Text {
            required property int index
            readonly property string character: root.chars[index] ?? ""
            readonly property bool digit: character >= "0" && character <= "9" && character.length === 1
            width: digit ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            textFormat: Text.PlainText
            font: root.font
            color: root.color
        }
    }
}
