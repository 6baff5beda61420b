import QtQuick
import QtQuick.Controls
import Lumora

// The open menu of a LumMenu, and each of its submenus.
Menu {
    id: control
    // The symbol shown before this menu's entry when it is a submenu.
    property string iconName

    padding: 6
    overlap: 6
    delegate: LumMenuRow {}
    background: Rectangle {
        color: Theme.card
        border.width: 1
        border.color: Theme.line
        radius: 10
    }

    // Menus do not size themselves to their rows: fit the widest one.
    function fitWidth() {
        let w = 160
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                w = Math.max(w, item.implicitWidth)
        }
        width = w + leftPadding + rightPadding
    }
}
