import QtQuick
import QtQuick.Layouts
import Lumora
import Lumora.Shell

// Stands in for the account overlays: the expired-account dialog while the
// app state holds one, and a closable connection-test panel while it is
// asked for, so the flows that open them can be seen.
Item {
    id: overlays

    Rectangle {
        objectName: "speedTestPanel"
        anchors.fill: parent
        visible: app.speedTest
        color: "#B3000000"
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: 420
            height: 180
            radius: 16
            color: Theme.card
            border.color: Theme.line
            ColumnLayout {
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
                spacing: 16
                Text {
                    text: lang.tr["sp.title"]
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                GhostButton {
                    objectName: "speedTestClose"
                    Layout.fillWidth: true
                    text: lang.tr["acct.close"]
                    onClicked: app.speedTest = false
                }
            }
        }
    }

    Rectangle {
        objectName: "expiredDialog"
        anchors.fill: parent
        visible: app.expired !== undefined && app.expired !== null
        color: "#B3000000"
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: 420
            height: column.implicitHeight + 48
            radius: 16
            color: Theme.card
            border.color: Theme.line

            ColumnLayout {
                id: column
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
                spacing: 12
                Text {
                    text: lang.tr["acct.goneTitle"]
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: app.expired ? app.expired.user + (app.expired.plan ? "  ·  " + app.expired.plan : "") : ""
                    textFormat: Text.PlainText
                    color: Theme.soft
                }
                Text {
                    Layout.fillWidth: true
                    text: lang.tr["acct.goneMsg"] + " " + app.waPretty
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.soft
                }
                GhostButton {
                    Layout.fillWidth: true
                    text: lang.tr["acct.close"]
                    onClicked: app.clearExpired()
                }
            }
        }
    }
}
