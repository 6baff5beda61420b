import QtQuick
import Lumora
import Lumora.Home

// The settings menu: language, player engine, automatic update, connection test.
LumMenu {
    id: menu
    objectName: "gearMenu"
    required property HomeModel model
    readonly property var engineKeys: ["player.auto", "player.apple", "player.vlc"]

    title: lang.tr["home.settings"]
    items: [
        { title: lang.tr["home.language"], icon: "globe", value: lang.english ? "English" : "Español",
          children: [
              { title: "Español", icon: lang.english ? "" : "checkmark", action: () => menu.model.chooseLanguage("es") },
              { title: "English", icon: lang.english ? "checkmark" : "", action: () => menu.model.chooseLanguage("en") }
          ] },
        { title: lang.tr["home.player"], icon: "play.rectangle", value: menu.model.engineTitle,
          children: [0, 1, 2].map(raw => ({
              title: lang.tr[menu.engineKeys[raw]],
              icon: menu.model.engine === raw ? "checkmark" : "",
              action: () => menu.model.chooseEngine(raw)
          })) },
        { title: lang.tr["upd.title"], icon: "arrow.triangle.2.circlepath",
          children: ["day", "week", "manual"].map(mode => ({
              title: lang.tr["upd." + mode],
              icon: menu.model.autoMode === mode ? "checkmark" : "",
              action: () => menu.model.chooseAutoMode(mode)
          })) },
        { title: lang.tr["sp.title"], icon: "speedometer", action: () => menu.model.openSpeedTest() }
    ]

    Rectangle {
        width: 40
        height: 40
        radius: 20
        color: Theme.card
        Icon { anchors.centerIn: parent; name: "gearshape.fill"; size: 18; color: Theme.soft }
    }
}
