import QtQuick
import QtQuick.Window
// The window's type without a style: the controls' style (and its types) is
// loaded with the window's content, after the first frame.
import QtQuick.Templates as T
import Lumora
import Lumora.Shell

// The one window: 1280x800 by default, never smaller than 960x620, dark,
// no title text, the accent colour as the controls' tint.
T.ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 620
    visible: true
    title: ""
    color: Theme.bg
    font.family: Theme.fontFamily

    palette.window: Theme.bg
    palette.base: Theme.card
    palette.alternateBase: Theme.side
    palette.text: Theme.text
    palette.windowText: Theme.text
    palette.buttonText: Theme.text
    palette.button: Theme.card
    palette.highlight: Theme.primary
    palette.highlightedText: "white"
    palette.placeholderText: Theme.muted
    palette.mid: Theme.line
    palette.dark: Theme.line2
    palette.light: Theme.cardOn

    // The window's own colour is the background: a filled background item would
    // paint every pixel once more in every frame (costly where the painting is in software).
    background: null

    // The program first shows the window in its colour and only then builds
    // the services and fills it (the intro's first picture), so that the
    // window is up as soon as it can be. Held, the content waits until this
    // turns false.
    property bool contentHeld: false

    // Set once the window's first frame is on screen: the intro's first
    // picture, its glow, is then drawn while the services are built, until
    // the content (the intro, the same glow in the same place) is in.
    property bool introGlow: false

    Loader {
        anchors.centerIn: parent
        active: window.introGlow && window.contentHeld
        sourceComponent: IntroGlow { viewWidth: window.width }
    }

    Loader {
        objectName: "windowContent"
        anchors.fill: parent
        focus: true
        source: window.contentHeld ? "" : "qrc:/Lumora/Shell/qml/WindowContent.qml"
    }
}
