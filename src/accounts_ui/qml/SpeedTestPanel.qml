import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora

// The verdict panel: waiting, the error with a retry, or the graded result.
Rectangle {
    id: panel
    required property QtObject model
    signal close()
    readonly property string phase: model.phaseName

    color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 1)

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            objectName: "speedTestPanel"
            x: 20
            y: 20
            width: panel.width - 40
            spacing: 12

            // loading / testing
            RowLayout {
                visible: panel.phase === "loading" || panel.phase === "testing"
                spacing: 12
                Spinner {
                    implicitWidth: 28
                    implicitHeight: 28
                    running: parent.visible
                    color: Theme.gold2
                }
                Text {
                    Layout.fillWidth: true
                    text: panel.phase === "testing" ? lang.tr["sp.measuring"] : lang.tr["sp.preparing"]
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            Text {
                visible: panel.phase === "loading" || panel.phase === "testing"
                Layout.fillWidth: true
                text: lang.tr["sp.wait"]
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.soft
                font.pixelSize: 14
            }

            // error
            RowLayout {
                visible: panel.phase === "error"
                spacing: 10
                Rectangle { width: 16; height: 16; radius: 8; color: LevelColors.bad }
                Text {
                    Layout.fillWidth: true
                    objectName: "speedTestError"
                    text: lang.tr["sp.errTitle"]
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                }
            }
            Text {
                visible: panel.phase === "error"
                objectName: "speedTestErrorReason"
                Layout.fillWidth: true
                text: lang.tr[panel.model.errorKey]
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.soft
                font.pixelSize: 14
            }
            PrimaryButton {
                // Trying again cannot help where the web view cannot run.
                visible: panel.phase === "error" && panel.model.webAvailable
                Layout.fillWidth: true
                text: lang.tr["sp.again"]
                onClicked: panel.model.start()
            }

            // done
            RowLayout {
                visible: panel.phase === "done"
                spacing: 10
                Rectangle { width: 18; height: 18; radius: 9; color: LevelColors.level(panel.model.verdict) }
                Text {
                    Layout.fillWidth: true
                    objectName: "speedTestVerdict"
                    text: panel.model.verdict ? lang.tr["sp.v." + panel.model.verdict] : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: 20
                    font.bold: true
                }
            }
            Text {
                visible: panel.phase === "done"
                Layout.fillWidth: true
                text: panel.model.messageKey ? lang.tr[panel.model.messageKey] : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.soft
                font.pixelSize: 15
            }
            Repeater {
                model: panel.phase === "done" ? panel.model.lines : []
                SpeedTestLine {
                    required property var modelData
                    Layout.fillWidth: true
                    label: lang.tr[modelData.label]
                    value: modelData.value
                    level: modelData.level
                }
            }
            Rectangle {
                visible: panel.phase === "done"
                Layout.fillWidth: true
                implicitHeight: tip.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.gold2.r, Theme.gold2.g, Theme.gold2.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.gold2.r, Theme.gold2.g, Theme.gold2.b, 0.25)
                Text {
                    id: tip
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                    text: panel.model.tipKey ? lang.tr[panel.model.tipKey] : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.gold2
                    font.pixelSize: 13
                }
            }
            PrimaryButton {
                visible: panel.phase === "done"
                Layout.fillWidth: true
                text: lang.tr["sp.again"]
                onClicked: panel.model.start()
            }
            GhostButton {
                visible: panel.phase === "done"
                Layout.fillWidth: true
                text: lang.tr["sp.done"]
                onClicked: panel.close()
            }
        }
    }
}
