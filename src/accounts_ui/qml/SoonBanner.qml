import QtQuick
import QtQuick.Layouts
import Lumora

// The expiry-soon banner at the top of the home screen.
Item {
    id: banner
    // The AccountOverlaysModel.
    required property QtObject model
    property bool shown: false

    objectName: "soonBanner"
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250 } }

    Rectangle {
        id: box
        anchors.horizontalCenter: parent.horizontalCenter
        y: banner.shown ? 70 : 0
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        width: Math.min(760, banner.width - 32)
        height: row.implicitHeight + 28
        radius: 14
        color: Qt.rgba(43 / 255, 31 / 255, 10 / 255, 1)
        border.width: 1
        border.color: Qt.rgba(Theme.gold2.r, Theme.gold2.g, Theme.gold2.b, 0.45)

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12
            Icon { name: "clock.badge.exclamationmark"; size: 24; color: Theme.gold2 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: banner.model.bannerTitle
                    textFormat: Text.PlainText
                    color: Theme.gold2
                    font.pixelSize: 15
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: banner.model.bannerText
                    textFormat: Text.PlainText
                    color: Theme.soft
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            WhatsAppButton {
                objectName: "bannerRenew"
                text: lang.tr["acct.renewShort"]
                onClicked: banner.model.renewFromBanner()
            }
            GhostButton {
                objectName: "bannerClose"
                text: lang.tr["acct.close"]
                onClicked: banner.model.closeBanner()
            }
        }
    }
}
