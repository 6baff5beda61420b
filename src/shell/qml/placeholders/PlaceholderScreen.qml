import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumora
import Lumora.Shell

// The frame of a screen that is not built yet: it names its route and holds
// the way onward the flow needs. Every placeholder goes when its screen lands.
Item {
    id: frame
    property string routeName
    default property alias screenItems: body.data

    Text {
        objectName: "placeholderRoute"
        anchors { top: parent.top; left: parent.left; margins: 24 }
        text: frame.routeName
        textFormat: Text.PlainText
        color: Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
    }

    GhostButton {
        objectName: "languageButton"
        anchors { top: parent.top; right: parent.right; margins: 20 }
        icon.name: "globe"
        text: lang.english ? "Español" : "English"
        onClicked: lang.toggle()
    }

    ColumnLayout {
        id: body
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 14
    }
}
