import QtQuick
import Lumora

// The heading (the selection, or the search results) and the sort menu:
// at the far right, or (`sortLeft`) right after the heading. Where the two do
// not fit side by side (the narrow channel list beside the live preview), the
// menu goes under the heading, so that the heading shows whole.
Item {
    id: row
    property var screen
    property var sectionModel
    property bool sortLeft: false

    readonly property bool stacked: heading.implicitWidth + 12 + sort.width > width
    readonly property real lineHeight: Math.max(heading.implicitHeight, sort.implicitHeight)

    implicitHeight: stacked ? heading.implicitHeight + 8 + sort.implicitHeight : lineHeight

    Text {
        id: heading
        objectName: "sectionHeading"
        y: row.stacked ? 0 : (row.lineHeight - height) / 2
        width: Math.min(implicitWidth, row.stacked ? row.width : row.width - sort.width - 12)
        text: row.screen ? row.screen.heading : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Bold
        color: Theme.text
    }

    LumMenu {
        id: sort
        objectName: "sortMenu"
        x: row.stacked ? 0 : row.sortLeft ? heading.width + 12 : row.width - width
        y: row.stacked ? heading.height + 8 : (row.lineHeight - height) / 2
        title: lang.tr["sort.title"]
        items: row.screen ? row.screen.sortMenu.map(m => ({ title: m.title, action: () => row.screen.pickSort(m.mode) }))
                          : []
        Rectangle {
            width: sortRow.implicitWidth + 24
            height: sortRow.implicitHeight + 14
            radius: height / 2
            color: Theme.card
            border.width: 1
            border.color: Theme.line
            Row {
                id: sortRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "arrow.up.arrow.down"; size: 13; color: Theme.soft; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.screen ? row.screen.sortTitle : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.soft
                }
                Icon { name: "chevron.down"; size: 10; color: Theme.soft; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
