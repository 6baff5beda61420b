import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.AccountsUi

// The entering step: a spinner while the saved account signs in; on a
// failure its text with try again and back. Nothing retries by itself.
Item {
    id: view
    objectName: "enteringView"
    readonly property EnteringModel model: viewModels.makeEntering(view)

    Component.onCompleted: model.go()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 22

        BrandHeader { anchors.horizontalCenter: parent.horizontalCenter; logoWidth: 200 }

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.model.error === ""
            running: visible
            scale: 1.3
            color: Theme.primary
        }
        Text {
            objectName: "enteringText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.model.error === ""
            text: lang.tr["acc.entering"] + " " + view.model.username + "…"
            textFormat: Text.PlainText
            color: Theme.soft
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }

        Text {
            objectName: "enteringError"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(420, parent.width)
            visible: view.model.error !== ""
            text: view.model.error
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: "#FFC2CB"
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.model.error !== ""
            spacing: 12
            PrimaryButton {
                objectName: "tryAgainButton"
                text: lang.tr["pl.tryAgain"]
                onClicked: view.model.tryAgain()
            }
            GhostButton {
                objectName: "enteringBackButton"
                anchors.verticalCenter: parent.verticalCenter
                text: lang.tr["acc.back"]
                onClicked: view.model.back()
            }
        }
    }
}
