import QtQuick
import QtQuick.Controls
import Lumora
import Lumora.Shell

// Shows one screen per route. A change of route builds the new screen and
// cross-fades over 0.35 s; the old screen goes away when it has faded out.
// The intro, the program's first screen, is shown as it is made.
Item {
    id: stack
    objectName: "screenStack"
    readonly property string key: app.routeKey
    property Item current: null

    // Every screen but the intro is read from its file when its route first
    // comes: the first frame waits for the intro alone, not for the section
    // screen, the player or the web view's engine.
    readonly property var files: ({
        login: "qrc:/Lumora/AccountsUi/qml/LoginView.qml",
        entering: "qrc:/Lumora/AccountsUi/qml/EnteringView.qml",
        accounts: "qrc:/Lumora/AccountsUi/qml/AccountsView.qml",
        home: "qrc:/Lumora/Home/qml/HomeView.qml",
        section: "qrc:/Lumora/Browser/qml/SectionView.qml"
    })

    // Once the first screen after the intro has settled, the other screens'
    // files are read in the background and kept, so that the first visit of
    // each only builds it.
    property var readAhead: []
    Timer {
        id: readAheadTimer
        interval: 1500
        onTriggered: {
            for (const name in stack.files)
                stack.readAhead.push(Qt.createComponent(stack.files[name], Component.Asynchronous))
        }
    }

    // The route's own values the screen is made with (a new route is a new screen).
    function propertiesFor(name) {
        switch (name) {
        case "login": return { showBack: app.routeFromAccounts }
        case "section": return { section: app.routeSection }
        }
        return {}
    }

    function show() {
        // The key's first value and the completion both ask for the first screen: build it once.
        if (current && current.routeKey === key)
            return
        const old = current
        const name = app.routeName
        // The pointer's tooltip belongs to the screen going away: it would
        // stay on screen, since the item it belongs to never sees the pointer leave.
        if (old)
            stack.ToolTip.toolTip.close()
        // The intro as the program's first screen is there at once: there is
        // nothing to cross-fade from, and it begins with its own first picture.
        const intro = files[name] === undefined
        current = hostComponent.createObject(stack, { routeKey: key, opacity: !old && intro ? 1 : 0 })
        if (!intro) {
            current.setSource(files[name], propertiesFor(name))
            if (readAhead.length === 0 && !readAheadTimer.running)
                readAheadTimer.start()
        } else
            current.sourceComponent = introComponent
        current.opacity = 1
        if (old) {
            old.opacity = 0
            old.enabled = false
            old.destroy(400)
        }
    }

    onKeyChanged: show()
    Component.onCompleted: show()

    Component {
        id: hostComponent
        Loader {
            property string routeKey
            anchors.fill: parent
            opacity: 0
            Behavior on opacity {
                NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
            }
        }
    }

    Component { id: introComponent; IntroLayer {} }
}
