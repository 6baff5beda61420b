import QtQuick
import QtQuick.Controls
import Lumora

// A pull-down menu opened by clicking its label. The label is the one child
// declared inside, drawn as is at its natural size:
//
//   LumMenu {
//       title: "Sort"
//       items: [ { title: "✓ A-Z", action: () => ... }, ... ]
//       Row { ... }
//   }
//
// `items` holds LumMenuItem objects (declared elsewhere and named by id: a
// var list cannot hold declarations) or plain objects with the same fields
// (title, icon, destructive, value, children, action). They are read each
// time the menu opens. An item with children opens a submenu whose rows are
// the children (their own children, value and destructive flag are not used).
//
// Long lists come as `rows`, a list model with the roles title and icon, shown
// after the items in a scrolling list that creates only the rows in view;
// picking one emits rowPicked with its row.
Item {
    id: root
    property string title
    property var items: []
    property var rows: null
    signal rowPicked(int row)
    default property Item label

    // The open menu, for those that need to know whether it is shown.
    readonly property alias menu: menu

    implicitWidth: label ? label.width : 0
    implicitHeight: label ? label.height : 0

    onLabelChanged: if (label) label.parent = root

    MouseArea {
        anchors.fill: parent
        z: 1
        // A click on the label while the menu is open closes it.
        onClicked: menu.visible ? menu.dismiss() : root.open()
    }

    function open() {
        rebuild()
        menu.popup(root, 0, root.height + 4)
    }

    function run(entry) {
        if (!entry)
            return
        if (typeof entry.trigger === "function")
            entry.trigger()
        else if (typeof entry.action === "function")
            entry.action()
    }

    function given(v) {
        return v !== undefined && v !== null
    }

    function addRow(target, entry, destructive) {
        const row = rowComponent.createObject(null, {
            text: entry.title || "",
            iconName: entry.icon || "",
            destructive: destructive
        })
        row.triggered.connect(() => root.run(entry))
        target.addItem(row)
    }

    function rebuild() {
        while (menu.count > 0) {
            const sub = menu.menuAt(0)
            if (sub)
                menu.removeMenu(sub)
            else
                menu.removeItem(menu.itemAt(0))
        }
        if (title !== "") {
            menu.addItem(headingComponent.createObject(null, { text: title }))
            menu.addItem(separatorComponent.createObject(null))
        }
        const list = items || []
        for (let i = 0; i < list.length; ++i) {
            const entry = list[i]
            if (!entry)
                continue
            const kids = entry.children
            if (kids && kids.length > 0) {
                const caption = given(entry.value) ? entry.title + ": " + entry.value : entry.title
                const sub = submenuComponent.createObject(null, {
                    title: caption,
                    iconName: entry.icon || ""
                })
                for (let k = 0; k < kids.length; ++k) {
                    if (kids[k])
                        addRow(sub, kids[k], false)
                }
                sub.fitWidth()
                menu.addMenu(sub)
            } else {
                addRow(menu, entry, !!entry.destructive)
            }
        }
        if (rows)
            menu.addItem(rowListComponent.createObject(null, { model: rows }))
        menu.fitWidth()
    }

    LumMenuPopup {
        id: menu
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    }

    Component { id: rowComponent; LumMenuRow {} }
    Component {
        id: rowListComponent
        ListView {
            id: rowList
            implicitWidth: 280
            implicitHeight: Math.min(contentHeight, 420)
            width: implicitWidth
            height: implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: LumMenuRow {
                required property int index
                required property var model
                width: rowList.width
                highlighted: hovered
                text: model.title
                iconName: model.icon
                onClicked: {
                    root.menu.dismiss() // a menu item's own `menu` is its menu, none here
                    root.rowPicked(index)
                }
            }
        }
    }
    Component { id: submenuComponent; LumMenuPopup {} }
    Component { id: headingComponent; LumMenuHeading {} }
    Component {
        id: separatorComponent
        MenuSeparator {
            topPadding: 2
            bottomPadding: 4
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.line2
            }
        }
    }
}
