import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Shell
import Lumora.AccountsUi

// The window's content, back to front (the window itself is the background):
// the screen of the current route, and the account overlays above every route. The whole tree
// below is built anew when the language changes (the route and everything
// the services hold survive; what a screen was typing does not), and the
// configuration refresh loop starts again with it.
Item {
    id: root
    readonly property QtObject configStore: remote

    Loader {
        id: tree
        objectName: "screenTree"
        anchors.fill: parent
        sourceComponent: treeComponent
    }

    Connections {
        target: lang
        function onCodeChanged() {
            root.ToolTip.toolTip.close() // its item is going away with the tree
            tree.active = false
            tree.active = true
        }
    }

    Component {
        id: treeComponent
        Item {
            ConfigRefreshLoop {
                remote: root.configStore
            }
            ScreenStack {
                anchors.fill: parent
            }
            AccountOverlays {
                anchors.fill: parent
            }
        }
    }
}
