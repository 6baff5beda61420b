import QtQuick
import Lumora

// Above the screen of every route, bottom to top: the expiry-soon banner, the
// account information, expired-account and WhatsApp QR dialogs, and the
// connection test. One Escape handler closes the topmost layer, or else the
// messages drawer or popup of the screen below.
Item {
    id: overlays
    readonly property QtObject model: viewModels.makeAccountOverlays(overlays)

    objectName: "accountOverlays"
    Component.onCompleted: model.checkAccount()

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: overlays.model.infoShown || overlays.model.expiredShown
                 || overlays.model.qrShown || overlays.model.speedTestShown || MessagesLayers.anyOpen()
        onActivated: {
            if (!overlays.model.escape())
                MessagesLayers.closeTop()
        }
    }

    SoonBanner {
        anchors.fill: parent
        model: overlays.model
        shown: overlays.model.bannerShown
    }

    // A dialog read from its file when first shown: none of them, nor the web
    // view's engine, holds up the program's first frame.
    component Layer: Loader {
        property bool shown: false
        property string file
        // What the dialog is made with: the account overlays' model, unless told otherwise.
        property var properties: ({ model: overlays.model })
        anchors.fill: parent
        active: shown || opacity > 0
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        function build() {
            if (active)
                setSource("qrc:/Lumora/AccountsUi/qml/" + file, properties)
        }
        onActiveChanged: build()
        Component.onCompleted: build()
    }

    Layer {
        shown: overlays.model.infoShown
        file: "AccountInfoDialog.qml"
    }
    Layer {
        shown: overlays.model.expiredShown
        file: "ExpiredDialog.qml"
    }
    Layer {
        shown: overlays.model.qrShown
        file: "WhatsAppQRDialog.qml"
    }
    // A new view, model and run every time the test is opened.
    Layer {
        id: speedTest
        shown: overlays.model.speedTestShown
        file: "SpeedTestView.qml"
        properties: ({})
    }
    Connections {
        target: speedTest.item
        ignoreUnknownSignals: true
        function onClose() { overlays.model.closeSpeedTest() }
    }
}
