import QtQuick
import QtQuick.Window
import Lumora
import Lumora.Browser

// The Movies grid as the section screen will show it: a heading with the
// result count over the poster grid, on the window's background.
Window {
    id: window
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 620
    visible: true
    color: Theme.bg
    property var opened: []

    Text {
        id: heading
        x: 16
        y: 16
        height: 40
        verticalAlignment: Text.AlignVCenter
        text: sectionModel.titleFor(sectionModel.sel) + " · " + sectionModel.count
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    PosterGrid {
        id: grid
        objectName: "grid"
        anchors.top: heading.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: posterModel
        section: "movies"
        empty: "No movies here"
        onOpen: id => window.opened = window.opened.concat([id])
    }
}
