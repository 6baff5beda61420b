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

    component Layer: Loader {
        property bool shown: false
        anchors.fill: parent
        active: shown || opacity > 0
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }

    Layer {
        shown: overlays.model.infoShown
        sourceComponent: AccountInfoDialog { model: overlays.model }
    }
    Layer {
        shown: overlays.model.expiredShown
        sourceComponent: ExpiredDialog { model: overlays.model }
    }
    Layer {
        shown: overlays.model.qrShown
        sourceComponent: WhatsAppQRDialog { model: overlays.model }
    }
    // A new view, model and run every time the test is opened.
    Layer {
        shown: overlays.model.speedTestShown
        sourceComponent: SpeedTestView { onClose: overlays.model.closeSpeedTest() }
    }
}
