import QtQuick
import Lumora
import Lumora.AccountsUi
import Lumora.Home

// The home screen: the landscape composition when the window is wider than
// tall, the portrait scroll view otherwise; the messages over it.
Item {
    id: view
    objectName: "homeView"
    readonly property HomeModel model: viewModels.makeHome(view)
    readonly property QtObject promos: viewModels.makePromos()
    readonly property QtObject msgs: viewModels.makeMessagesUI("after")
    readonly property var layout: model.layout(width, height)

    Component.onCompleted: model.appear()

    // The account strip's age and the expiry colour move on with the time.
    Timer {
        interval: 20000
        repeat: true
        running: true
        onTriggered: view.model.tick()
    }

    Loader {
        anchors.fill: parent
        sourceComponent: view.layout.landscape ? landscapeComponent : portraitComponent
    }
    Component {
        id: landscapeComponent
        HomeLandscape { model: view.model; promos: view.promos; msgs: view.msgs; layout: view.layout }
    }
    Component {
        id: portraitComponent
        HomePortrait { model: view.model; promos: view.promos; msgs: view.msgs; layout: view.layout }
    }

    MessagesOverlay {
        anchors.fill: parent
        ui: view.msgs
    }
}
