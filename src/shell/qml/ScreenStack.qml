import QtQuick
import Lumora
import Lumora.Shell
import Lumora.Browser
import Lumora.AccountsUi
import Lumora.Home

// Shows one screen per route. A change of route builds the new screen and
// cross-fades over 0.35 s; the old screen goes away when it has faded out.
Item {
    id: stack
    objectName: "screenStack"
    readonly property string key: app.routeKey
    property Item current: null

    function componentFor(name) {
        switch (name) {
        case "intro": return introComponent
        case "login": return loginComponent
        case "entering": return enteringComponent
        case "accounts": return accountsComponent
        case "home": return homeComponent
        case "section": return sectionComponent
        }
        return introComponent
    }

    function show() {
        // The key's first value and the completion both ask for the first screen: build it once.
        if (current && current.routeKey === key)
            return
        const old = current
        current = hostComponent.createObject(stack, { screen: componentFor(app.routeName), routeKey: key })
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
            property Component screen
            anchors.fill: parent
            sourceComponent: screen
            opacity: 0
            Behavior on opacity {
                NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
            }
        }
    }

    Component { id: introComponent; IntroLayer {} }
    Component { id: loginComponent; LoginView { showBack: app.routeFromAccounts } }
    Component { id: enteringComponent; EnteringView {} }
    Component { id: accountsComponent; AccountsView {} }
    Component { id: homeComponent; HomeView {} }
    Component { id: sectionComponent; SectionView { section: app.routeSection } }
}
