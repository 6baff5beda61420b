import QtQuick
import Lumora.Shell

// What the window shows: the root view, and the notice of failed saves above it.
Item {
    RootView {
        anchors.fill: parent
    }

    SaveNotice {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        z: 10
    }
}
