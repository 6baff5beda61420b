import QtQuick
import Lumora

// One poster cell: the picture (2:3, rounded) with the favourite star and the
// progress bar over it, and the title under it (two lines at most).
Item {
    id: cell
    required property int index
    required property var posterId
    required property string title
    required property string image
    required property bool fav
    required property real progress
    property real posterWidth: 150
    property real titleHeight: 34
    property string fallback: "film"
    property color backdrop: Theme.bg
    signal clicked()

    Item {
        id: poster
        width: cell.posterWidth
        height: Math.round(cell.posterWidth * 1.5)

        RemoteImage {
            objectName: "poster"
            anchors.fill: parent
            url: cell.image
            fallback: cell.fallback
            fit: false
        }
        // The rounded corners: the backdrop painted around a rounded frame,
        // which costs far less than clipping every poster through a mask.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -6
            radius: 18
            color: "transparent"
            border.width: 6
            border.color: cell.backdrop
        }
        Rectangle {
            objectName: "favMark"
            visible: cell.fav
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: star.implicitWidth + 12
            height: width
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.6)
            Icon {
                id: star
                anchors.centerIn: parent
                name: "star.fill"
                size: 12
                color: Theme.gold
            }
        }
        Rectangle {
            objectName: "progressBar"
            visible: cell.progress >= 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            height: 4
            radius: 2
            color: Qt.rgba(0, 0, 0, 0.5)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, cell.progress))
                height: parent.height
                radius: 2
                color: Theme.primary
            }
        }
    }

    Text {
        anchors.top: poster.bottom
        anchors.topMargin: 6
        width: cell.posterWidth
        height: cell.titleHeight
        text: cell.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.soft
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
    }

    MouseArea {
        anchors.fill: parent
        anchors.rightMargin: parent.width - cell.posterWidth
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.clicked()
    }
}
