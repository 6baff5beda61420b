import QtQuick
import QtQuick.Controls
import Lumora

// The search field: a magnifying glass, the text (every keystroke goes to
// `text` at once) and a clear button while there is text.
Rectangle {
    id: bar
    property string text
    property string placeholder
    signal edited(string text)
    readonly property bool clearShown: text.length > 0

    implicitHeight: 44
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: Theme.line

    Row {
        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
        spacing: 8
        Icon {
            id: glass
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 16
            color: Theme.muted
        }
        TextField {
            id: field
            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glass.width - (bar.clearShown ? clear.width + 8 : 0) - 8
            text: bar.text
            placeholderText: bar.placeholder
            placeholderTextColor: Theme.muted
            inputMethodHints: Qt.ImhNoPredictiveText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            background: null
            leftPadding: 0
            rightPadding: 0
            selectByMouse: true
            onTextEdited: bar.edited(text)
        }
        MouseArea {
            id: clear
            objectName: "searchClear"
            visible: bar.clearShown
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.edited("")
            Icon {
                anchors.centerIn: parent
                name: "xmark.circle.fill"
                size: 16
                color: Theme.muted
            }
        }
    }
}
