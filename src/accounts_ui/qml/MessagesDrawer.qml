import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora

// The side drawer listing every message of the screen, newest marks from the
// last opening, a delete button per row and clear-all.
Item {
    id: drawer
    required property QtObject ui
    readonly property real panelWidth: Math.min(400, 0.9 * width)

    // Only opening and closing slide the panel: a new screen or a resized
    // window puts it in place at once (it would otherwise slide across, and
    // its scrim would take the clicks meant for the screen).
    property bool sliding: false
    Connections {
        target: drawer.ui
        function onDrawerChanged() { drawer.sliding = true }
    }

    objectName: "messagesDrawer"
    visible: ui.drawer || panel.x < width
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(8 / 255, 4 / 255, 16 / 255, 0.6)
        opacity: (drawer.width - panel.x) / Math.max(1, drawer.panelWidth)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true // nothing under the drawer is hovered
            onClicked: drawer.ui.close()
            onWheel: function (w) { w.accepted = true }
        }
    }

    Rectangle {
        id: panel
        objectName: "drawerPanel"
        width: drawer.panelWidth
        height: parent.height
        x: drawer.ui.drawer ? drawer.width - width : drawer.width
        Behavior on x {
            enabled: drawer.sliding
            NumberAnimation {
                duration: drawer.ui.drawer ? 220 : 200
                easing.type: Easing.OutCubic
                onRunningChanged: if (!running) drawer.sliding = false
            }
        }
        color: Qt.rgba(Theme.bg.r, Theme.bg.g, Theme.bg.b, 0.98)
        MouseArea { anchors.fill: parent } // taps on the panel stay on it

        Rectangle { width: 1; height: parent.height; color: Theme.line }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: lang.tr["msg.title"]
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                RoundIconButton {
                    objectName: "drawerClose"
                    text: lang.tr["msg.close"]
                    iconSize: 15
                    side: 32
                    fill: "transparent"
                    onClicked: drawer.ui.close()
                }
            }
            RowLayout {
                visible: drawer.ui.count > 0
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: clearAll
                    objectName: "drawerClearAll"
                    hoverEnabled: false
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: drawer.ui.clearAll()
                    contentItem: Row {
                        spacing: 6
                        Icon { name: "trash"; size: 13; color: Qt.rgba(1, 180 / 255, 191 / 255, 1); anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: lang.tr["msg.clearAll"]
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 180 / 255, 191 / 255, 1)
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.line
                    }
                }
            }
            Text {
                visible: drawer.ui.count === 0
                Layout.topMargin: 20
                text: lang.tr["msg.empty"]
                textFormat: Text.PlainText
                color: Theme.muted
                font.pixelSize: 14
            }
            ListView {
                id: list
                objectName: "drawerList"
                visible: drawer.ui.count > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 10
                model: drawer.ui.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: MessageRow {
                    width: list.width
                    onRemove: function (id) { drawer.ui.remove(id) }
                }
            }
            Item { visible: drawer.ui.count === 0; Layout.fillHeight: true }
        }
    }
}
