import QtQuick
import QtQuick.Controls
import Lumora

// The category column of the wide section screen: a header that collapses
// it, then the fixed rows and one row per category. A tap clears the search,
// selects and closes the panels. Hovering counts as an interaction.
Rectangle {
    id: column
    property var screen
    property var sectionModel

    color: Theme.side

    HoverHandler {
        onHoveredChanged: column.screen.bump()
        onPointChanged: column.screen.bump()
    }

    ItemDelegate {
        id: header
        objectName: "catsHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        height: 44
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.text: lang.tr["menu.collapse"]
        ToolTip.delay: 600
        onClicked: column.screen.catsOpen = false
        background: Rectangle { radius: 10; color: "transparent"; border.width: 1; border.color: Theme.line }
        contentItem: Row {
            spacing: 8
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.left.2"; size: 15; color: Theme.gold2 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: lang.tr["cats.title"]
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.text
            }
        }
        leftPadding: 12
        rightPadding: 12
    }

    ListView {
        id: list
        objectName: "catsList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: 12 }
        leftMargin: 10
        rightMargin: 10
        bottomMargin: 20
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: column.screen ? column.screen.categoryRows : null
        delegate: Item {
            id: slot
            objectName: divider ? "" : "catRow"
            required property string sel
            required property string title
            required property string icon
            required property bool divider
            width: list.width - 20
            height: divider ? 13 : rowButton.implicitHeight
            Rectangle {
                visible: slot.divider
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.line2
            }
            ItemDelegate {
                id: rowButton
                visible: !slot.divider
                readonly property bool selected: !!column.sectionModel && column.sectionModel.sel === slot.sel
                width: parent.width
                leftPadding: 10
                rightPadding: 10
                topPadding: 9
                bottomPadding: 9
                hoverEnabled: true
                // The whole name of a row cut short. The name comes from the
                // server: drawn as plain text, never as markup.
                ToolTip {
                    id: nameTip
                    visible: rowButton.hovered && label.truncated
                    delay: 600
                    text: slot.title
                    contentItem: Text {
                        text: nameTip.text
                        font: nameTip.font
                        color: nameTip.palette.toolTipText
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
                onClicked: column.screen.tapCategory(slot.sel)
                background: Rectangle { radius: 10; color: rowButton.selected ? Theme.cardOn : "transparent" }
                contentItem: Row {
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        name: slot.icon
                        size: 14
                        color: rowButton.selected ? Theme.gold : Theme.muted
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        width: rowButton.availableWidth - 30
                        text: slot.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: rowButton.selected ? Font.DemiBold : Font.Normal
                        color: rowButton.selected ? Theme.text : Theme.soft
                    }
                }
            }
        }
        // Each opening shows the selected row in the middle.
        Component.onCompleted: Qt.callLater(scrollToSelected)
        function scrollToSelected() {
            if (!column.screen)
                return
            const row = column.screen.categoryRows.rowOf(column.sectionModel ? column.sectionModel.sel : "all")
            if (row >= 0)
                positionViewAtIndex(row, ListView.Center)
        }
    }
}
