import QtQuick
import Lumora

// The favourite toggle of a detail page; `fav` follows the library.
GhostButton {
    id: button
    property bool fav: false
    signal toggle()

    text: fav ? lang.tr["fav.on"] : lang.tr["fav.add"]
    icon.name: fav ? "star.fill" : "star"
    labelColor: fav ? Theme.gold : Theme.text
    onClicked: button.toggle()
}
