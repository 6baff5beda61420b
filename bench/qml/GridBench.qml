import QtQuick
import QtQuick.Window
import Lumora
import Lumora.Browser

Window {
    width: 1280
    height: 800
    visible: true
    color: Theme.bg
    PosterGrid {
        anchors.fill: parent
        anchors.topMargin: 68
        model: posterModel
        section: "movies"
        empty: "—"
    }
}
