import QtQuick
import QtQuick.Layouts
import Lumora
import Lumora.Home

// The landscape home's account strip: user, package, expiry and catalog age.
Rectangle {
    id: strip
    required property HomeModel model
    radius: 14
    color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.7)

    // "Label: value", the value semibold in its colour, shrinking a little before it elides.
    component InfoLine: Row {
        property string label
        property string value
        property color valueColor: Theme.text
        Layout.maximumWidth: implicitWidth
        Layout.fillWidth: true
        clip: true
        Text {
            text: parent.label + ": "
            textFormat: Text.PlainText
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Text {
            text: parent.value
            textFormat: Text.PlainText
            color: parent.valueColor
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    // Centred at its natural width; each part gives way only when the strip is too narrow.
    RowLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 36)
        spacing: 26
        Row {
            spacing: 6
            Icon { id: personIcon; name: "person.fill"; size: 13; color: Theme.text }
            Text {
                id: nameText
                objectName: "homeAccount"
                width: Math.min(implicitWidth, strip.width / 4)
                text: strip.model.userName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        InfoLine { label: lang.tr["home.package"]; value: strip.model.planName }
        InfoLine { label: lang.tr["home.exp"]; value: strip.model.expText; valueColor: Theme[strip.model.expTone] }
        InfoLine { objectName: "homeUpdated"; label: lang.tr["home.updated"]; value: strip.model.ageText }
    }
}
