import QtQuick
import QtQuick.Controls
import Lumora

// Every shared widget once, for the widget test to press, open and grab.
Window {
    id: root
    width: 1000
    height: 720
    visible: true
    color: Theme.bg

    property var theme: Theme
    property string lastChoice: ""
    property int sort: 1
    property int picked: -1
    ListModel {
        id: manyRows
        Component.onCompleted: {
            for (let i = 0; i < 5000; ++i)
                append({ title: "Category " + i, icon: "folder" })
        }
    }
    property string lang: "en"

    LumMenuItem { id: signOutItem; title: "Sign out"; icon: "rectangle.portrait.and.arrow.right"
        destructive: true; action: () => root.lastChoice = "signout" }
    LumMenuItem {
        id: languageItem
        title: "Language"; icon: "globe"; value: root.lang === "en" ? "English" : "Español"
        LumMenuItem { title: "Español"; icon: root.lang === "en" ? "" : "checkmark"; action: () => root.lang = "es" }
        LumMenuItem { title: "English"; icon: root.lang === "en" ? "checkmark" : ""; action: () => root.lang = "en" }
    }
    LumMenuItem {
        id: updateItem
        title: "Automatic update"; icon: "arrow.triangle.2.circlepath"
        LumMenuItem { title: "Daily"; icon: "checkmark" }
        LumMenuItem { title: "Never (destructive flag ignored)"; destructive: true
            action: () => root.lastChoice = "never" }
    }

    Column {
        x: 24
        y: 24
        spacing: 20

        Row {
            spacing: 14
            PrimaryButton { objectName: "primary"; text: "Watch now"; icon.name: "play.fill" }
            PrimaryButton { objectName: "primaryPlain"; text: "Sign in" }
            GhostButton { objectName: "ghost"; text: "Restart"; icon.name: "arrow.counterclockwise" }
            GhostButton { objectName: "danger"; danger: true; text: "Edit"; icon.name: "trash" }
        }

        Row {
            spacing: 18
            LogoImage { objectName: "logoDefault" }
            LogoImage { objectName: "logoHeight40"; logoHeight: 40 }
            LogoImage { objectName: "logoHeight28"; logoHeight: 28 }
            LogoImage { objectName: "logo150"; logoWidth: 150 }
            LogoImage { objectName: "logo260"; logoWidth: 260; logoHeight: 10 }
        }

        Row {
            spacing: 24
            LumMenu {
                objectName: "settingsMenu"
                title: "Settings"
                items: [languageItem, updateItem, signOutItem]
                Rectangle {
                    width: 40; height: 40; radius: 20
                    color: Theme.card
                    Icon { anchors.centerIn: parent; name: "gearshape.fill"; size: 18; color: Theme.soft }
                }
            }
            LumMenu {
                objectName: "rowsMenu"
                title: "Categories"
                rows: manyRows
                onRowPicked: row => root.picked = row
                Rectangle { width: 40; height: 40; radius: 20; color: Theme.card }
            }
            LumMenu {
                objectName: "sortMenu"
                items: ["Original", "A-Z", "Z-A"].map((t, i) => ({
                    title: (i === root.sort ? "\u2713 " : "") + t,
                    action: () => root.sort = i
                }))
                Rectangle {
                    width: sortRow.implicitWidth + 24
                    height: sortRow.implicitHeight + 14
                    radius: height / 2
                    color: Theme.card
                    border.color: Theme.line
                    Row {
                        id: sortRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "arrow.up.arrow.down"; size: 13; color: Theme.soft }
                        Text { text: ["Original", "A-Z", "Z-A"][root.sort]; color: Theme.soft
                            font.pixelSize: 13; font.weight: Font.DemiBold }
                        Icon { name: "chevron.down"; size: 10; color: Theme.soft }
                    }
                }
            }
        }

        Flow {
            objectName: "icons"
            width: root.width - 48
            spacing: 10
            Repeater {
                model: Icons.names()
                Rectangle {
                    width: 34; height: 34; radius: 8
                    color: Theme.card
                    Icon { anchors.centerIn: parent; name: modelData; size: 17; color: Theme.gold2 }
                }
            }
        }

        Row {
            spacing: 12
            Repeater {
                model: ["bg", "side", "card", "cardOn", "line", "line2", "text", "soft", "muted",
                        "primary", "gold", "gold2", "danger"]
                Rectangle {
                    width: 56; height: 28; radius: 6
                    color: Theme[modelData]
                    border.color: Theme.line
                }
            }
        }
    }

    // Spinners under the window palette of the app, whose dark colour is a faint line.
    Control {
        objectName: "spinners"
        x: root.width - width - 24
        y: root.height - height - 24
        palette.dark: Theme.line2
        padding: 8
        background: Rectangle { color: Theme.bg }
        contentItem: Row {
            spacing: 8
            Spinner { objectName: "mutedSpinner"; width: 40; height: 40; running: true }
            Spinner { objectName: "primarySpinner"; width: 40; height: 40; running: true; color: Theme.primary }
        }
    }
}
