import QtQuick
import QtQuick.Layouts
import Lumora
import Lumora.PlayerUi

// The countdown card of the last 20 s of an episode that has a next one. It
// reads the clock itself; the screen shows it only while `vm.showNext` holds.
Rectangle {
    id: root
    required property PlayerViewModel vm

    width: column.implicitWidth + 32
    height: column.implicitHeight + 32
    radius: 16
    color: Qt.rgba(19 / 255, 9 / 255, 35 / 255, 0.92)

    ClockReader {
        id: reader
        clock: root.vm.clock
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 10
        Text {
            objectName: "nextCountdown"
            // The reader's values are the arguments: a value read only to be
            // followed, and not used, is dropped by the QML compiler, and the
            // text would then never change after the first.
            text: root.vm.countdownOf(reader.duration - reader.time)
            textFormat: Text.PlainText
            color: Theme.soft
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        RowLayout {
            spacing: 10
            PrimaryButton {
                icon.name: "play.fill"
                text: lang.tr["pl.watchNow"]
                onClicked: root.vm.playNext()
            }
            GhostButton {
                text: lang.tr["cancel"]
                onClicked: root.vm.nextDismissed = true
            }
        }
    }
}
