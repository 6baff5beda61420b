import QtQuick
import QtQuick.Layouts
import Lumora

// A box grouping info lines.
Rectangle {
    default property alias content: column.data
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(22 / 255, 12 / 255, 39 / 255, 1)
    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        spacing: 6
    }
}
