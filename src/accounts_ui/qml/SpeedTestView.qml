import QtQuick
import QtQuick.Layouts
import QtWebEngine
import QtWebChannel
import Lumora

// The connection test over the whole window: the hosted speed-test page in a
// web view, driven by the page script, beside (or, in tall windows, above) the
// verdict panel. Each view builds its own model, web view and off-the-record
// profile; all of them go with the view.
Rectangle {
    id: view
    signal close()
    // The run's SpeedTestModel, owned by this view.
    readonly property QtObject model: viewModels.makeSpeedTest(view)
    readonly property bool wide: width > height
    // The web view; none where it cannot run (the model says why).
    readonly property var web: webLoader.item

    objectName: "speedTestView"
    color: Theme.bg
    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: function (w) { w.accepted = true } }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header bar
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 20
            color: Qt.rgba(26 / 255, 15 / 255, 48 / 255, 1)
            RowLayout {
                id: header
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 14
                Text {
                    text: lang.tr["sp.title"]
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    text: lang.tr["sp.back"]
                    textFormat: Text.PlainText
                    color: Theme.muted
                    font.pixelSize: 12
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    implicitWidth: chip.implicitWidth + 24
                    implicitHeight: chip.implicitHeight + 10
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.line
                    Text {
                        id: chip
                        objectName: "serverChip"
                        anchors.centerIn: parent
                        text: lang.tr["sp.server"] + ": " + (view.model.autoServer ? lang.tr["sp.auto"] : view.model.serverLabel)
                        textFormat: Text.PlainText
                        color: Theme.soft
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                GhostButton {
                    objectName: "speedTestClose"
                    text: lang.tr["sp.done"]
                    onClicked: view.close()
                }
            }
        }

        // Body: the page and the verdict, side by side when the window is wider than tall.
        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            flow: view.wide ? GridLayout.LeftToRight : GridLayout.TopToBottom
            columns: view.wide ? 2 : 1
            rowSpacing: 0
            columnSpacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: view.model.webAvailable ? "white" : Theme.bg
                Loader {
                    id: webLoader
                    anchors.fill: parent
                    active: view.model.webAvailable
                    sourceComponent: WebEngineView {
                        objectName: "speedTestWeb"
                        webChannel: channel
                        webChannelWorld: WebEngineScript.ApplicationWorld
                        profile: WebEngineProfile {
                            offTheRecord: true
                            httpCacheType: WebEngineProfile.NoCache
                            persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
                            onDownloadRequested: function (download) { download.cancel() }
                        }
                        // Only http(s) pages may take over the view; no windows,
                        // downloads or permissions for the outside page.
                        onNavigationRequested: function (request) {
                            if (request.isMainFrame && !view.model.allowNavigation(request.url))
                                request.reject()
                        }
                        onNewWindowRequested: function (request) {}
                        onFeaturePermissionRequested: function (origin, feature) {
                            grantFeaturePermission(origin, feature, false)
                        }
                        onLoadingChanged: function (info) { view.model.loadStatus(info.status, info.errorDomain) }
                    }
                }
            }
            SpeedTestPanel {
                Layout.fillWidth: !view.wide
                Layout.fillHeight: view.wide
                Layout.preferredWidth: view.wide ? Math.min(0.36 * view.width, 420) : -1
                Layout.maximumHeight: view.wide ? Number.POSITIVE_INFINITY : 0.55 * view.height
                Layout.preferredHeight: view.wide ? -1 : 0.55 * view.height
                model: view.model
                onClose: view.close()
            }
        }
    }

    WebChannel { id: channel }

    Connections {
        target: view.model
        function onLoadRequested() {
            if (!view.web)
                return
            if (view.web.url.toString() === view.model.pageUrl.toString())
                view.web.reloadAndBypassCache()
            else
                view.web.url = view.model.pageUrl
        }
        function onStopRequested() { if (view.web) view.web.stop() }
    }

    Component.onCompleted: {
        channel.registerObjects({ "lumora": model.channel })
        var script = WebEngine.script()
        script.name = "lumora"
        script.sourceCode = model.pageScript
        script.injectionPoint = WebEngineScript.DocumentReady
        script.worldId = WebEngineScript.ApplicationWorld
        script.runsOnSubFrames = false
        if (view.web)
            view.web.userScripts.collection = [script]
        model.start()
    }
    Component.onDestruction: {
        if (view.web)
            view.web.stop()
        channel.deregisterObject(model.channel)
    }
}
