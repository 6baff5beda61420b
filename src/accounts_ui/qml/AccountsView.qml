import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.AccountsUi

// The saved accounts: the brand beside the tiles in a short wide window,
// above them otherwise; a confirmation before an account is removed.
Item {
    id: view
    objectName: "accountsView"
    readonly property AccountsModel model: viewModels.makeAccounts(view)
    readonly property QtObject msgs: viewModels.makeMessagesUI("before")
    readonly property bool sideBySide: height < width && height < 560

    Component.onCompleted: remote.refreshNow()

    Item {
        visible: view.sideBySide
        anchors.fill: parent
        BrandHeader {
            anchors.verticalCenter: parent.verticalCenter
            x: (parent.width * 0.34 - width) / 2
            logoWidth: 170
        }
        Flickable {
            x: parent.width * 0.34
            width: parent.width - x
            height: parent.height
            contentHeight: sideBody.implicitHeight + 30
            ScrollBar.vertical: ScrollBar {}
            Loader {
                id: sideBody
                active: view.sideBySide
                width: parent.width
                sourceComponent: bodyComponent
                onLoaded: item.topPadding = 20
            }
        }
    }

    Flickable {
        visible: !view.sideBySide
        anchors.fill: parent
        contentHeight: stacked.implicitHeight + 64
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: stacked
            y: 34
            width: parent.width
            spacing: 30
            BrandHeader { anchors.horizontalCenter: parent.horizontalCenter; logoWidth: 190 }
            Loader {
                active: !view.sideBySide
                width: parent.width
                sourceComponent: bodyComponent
            }
        }
    }

    Component {
        id: bodyComponent
        AccountsBody { model: view.model }
    }

    NoticesChip {
        objectName: "noticesChip"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 16
        visible: count > 0
        ui: view.msgs
    }

    MessagesOverlay {
        anchors.fill: parent
        ui: view.msgs
    }

    RemoveDialog {
        objectName: "removeDialog"
        anchors.centerIn: parent
        visible: view.model.toRemove !== ""
        onRemove: view.model.confirmRemove()
        onCancel: view.model.cancelRemove()
    }
}
