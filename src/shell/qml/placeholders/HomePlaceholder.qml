import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.Shell

PlaceholderScreen {
    routeName: "home"
    Component.onCompleted: remote.refreshNow()

    Text {
        objectName: "homeAccount"
        Layout.alignment: Qt.AlignHCenter
        text: (app.sessionAccount.username || "") + "  ·  " + app.sessionServerName
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    Repeater {
        model: ["live", "movies", "series"]
        delegate: RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: 10
            PrimaryButton {
                Layout.fillWidth: true
                text: lang.tr["home." + modelData] + (content.counts[modelData] !== undefined
                                                        ? "  (" + content.counts[modelData] + ")" : "")
                onClicked: if (content.isReady(modelData)) app.goSection(modelData)
            }
            GhostButton {
                text: content.busySections.indexOf(modelData) >= 0
                      ? Math.round(100 * (content.progress[modelData] || 0)) + " %"
                      : (content.counts[modelData] !== undefined ? lang.tr["home.update"] : lang.tr["home.download"])
                onClicked: content.download(modelData)
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        GhostButton { Layout.fillWidth: true; text: lang.tr["home.switch"]; onClicked: app.signOut(false, false) }
        GhostButton { Layout.fillWidth: true; text: lang.tr["home.addUser"]; onClicked: app.signOut(true, false) }
        GhostButton { Layout.fillWidth: true; danger: true; text: lang.tr["home.logout"]; onClicked: app.signOut(false, true) }
    }
}
