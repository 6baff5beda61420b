import QtQuick
import Lumora

// Laid over a whole screen: its messages drawer and the popup of the
// messages not shown yet (hidden, not dropped, while the drawer is open).
Item {
    id: overlay
    // The screen's MessagesUI.
    required property QtObject ui

    Component.onCompleted: MessagesLayers.addUi(ui)
    Component.onDestruction: MessagesLayers.removeUi(ui)

    MessagesDrawer {
        anchors.fill: parent
        ui: overlay.ui
    }
    MessagePopup {
        anchors.fill: parent
        ui: overlay.ui
        shown: overlay.ui.popupCount > 0 && !overlay.ui.drawer
    }
}
