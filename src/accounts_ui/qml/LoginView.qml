import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.AccountsUi

// The login screen: the brand and the new-account offer beside the form in a
// wide window, all stacked in a scroll view otherwise.
Item {
    id: view
    objectName: "loginView"
    property bool showBack: false
    readonly property LoginModel model: viewModels.makeLogin(view)
    readonly property QtObject msgs: viewModels.makeMessagesUI("before")
    readonly property QtObject links: viewModels.makeWhatsAppLinks()
    readonly property bool wide: height < width && width > 760

    Component.onCompleted: remote.refreshNow()

    // Wide: brand on the left, the form on the right (scrolling when it does not fit).
    Row {
        visible: view.wide
        anchors.centerIn: parent
        spacing: 60
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 22
            BrandHeader { anchors.horizontalCenter: parent.horizontalCenter; logoWidth: 230 }
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                active: view.wide
                sourceComponent: askComponent
            }
        }
        Flickable {
            id: wideScroll
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(460, view.width - 340)
            height: Math.min(wideForm.implicitHeight + 60, view.height)
            contentHeight: wideForm.implicitHeight + 60
            clip: contentHeight > height
            interactive: contentHeight > height
            ScrollBar.vertical: ScrollBar { policy: wideScroll.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            Loader {
                id: wideForm
                active: view.wide
                y: 30
                width: Math.min(440, wideScroll.width)
                sourceComponent: formComponent
            }
        }
    }

    // Narrow: one column that scrolls.
    Flickable {
        id: narrowScroll
        visible: !view.wide
        anchors.fill: parent
        contentHeight: narrowColumn.implicitHeight + 60
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: narrowColumn
            y: 30
            width: parent.width
            spacing: 26
            BrandHeader { anchors.horizontalCenter: parent.horizontalCenter; logoWidth: 220 }
            Loader {
                active: !view.wide
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(440, view.width - 40)
                sourceComponent: formComponent
            }
            Loader {
                active: !view.wide
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: askComponent
            }
        }
    }

    Component {
        id: askComponent
        AskAccountView { links: view.links }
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

    Component {
        id: formComponent
        LoginForm {
            model: view.model
            showBack: view.showBack
        }
    }
}
