import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.PlayerUi

// What the controller does when it is not simply playing: a spinner while
// loading, the reconnect card while retrying (both let clicks through), and
// the failure card with its actions.
Item {
    id: root
    required property PlayerViewModel vm
    // The controller's states, in its order.
    readonly property int loading: 0
    readonly property int retrying: 2
    readonly property int failed: 3
    readonly property int state: vm.ctl.state
    readonly property int attempt: vm.ctl.retryAttempt

    ColumnLayout {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: root.state === root.loading
        spacing: 12
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
            scale: 1.4
            color: "white"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: lang.tr["vod.loading"]
            textFormat: Text.PlainText
            color: Theme.soft
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    Rectangle {
        objectName: "retryCard"
        anchors.centerIn: parent
        visible: root.state === root.retrying
        width: retryColumn.implicitWidth + 48
        height: retryColumn.implicitHeight + 48
        radius: 18
        color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.88)
        ColumnLayout {
            id: retryColumn
            anchors.centerIn: parent
            spacing: 12
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: lang.tr["pl.lost"]
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: lang.tr["pl.retry"] + " " + root.attempt + " " + lang.tr["pl.of"] + " 5"
                textFormat: Text.PlainText
                color: Theme.soft
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Repeater {
                    model: 5
                    Rectangle {
                        required property int index
                        readonly property int dot: index + 1
                        width: 12
                        height: 12
                        radius: 6
                        color: dot === root.attempt ? Theme.gold
                             : dot < root.attempt ? Qt.rgba(42 / 255, 28 / 255, 66 / 255, 1)
                             : Qt.rgba(91 / 255, 74 / 255, 126 / 255, 1)
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "failureCard"
        anchors.centerIn: parent
        visible: root.state === root.failed
        width: failColumn.implicitWidth + 52
        height: failColumn.implicitHeight + 52
        radius: 18
        color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.92)
        // The card takes its clicks; they do not reach the video.
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: failColumn
            anchors.centerIn: parent
            spacing: 14
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "wifi.exclamationmark"
                size: 36
                color: "white"
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: root.vm.ctl.item.isLive ? lang.tr["pl.failed"] : lang.tr["pl.error"]
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                PrimaryButton {
                    objectName: "tryAgainButton"
                    text: lang.tr["pl.tryAgain"]
                    onClicked: root.vm.retry()
                }
                GhostButton {
                    text: lang.tr["pl.exit"]
                    onClicked: root.vm.exit()
                }
            }
            GhostButton {
                objectName: "speedTestButton"
                Layout.fillWidth: true
                icon.name: "speedometer"
                text: lang.tr["sp.title"]
                onClicked: root.vm.openSpeedTest()
            }
        }
    }
}
