pragma Singleton
import QtQuick

// The message layers (drawer, popup) of the screens now built, so that the one
// Escape handler of the account overlays can close the topmost of them.
QtObject {
    property var uis: []

    function addUi(ui) { uis = uis.concat([ui]) }
    function removeUi(ui) { uis = uis.filter(function (u) { return u !== ui }) }
    // Whether a drawer or popup is up (read in bindings: it follows their changes).
    function anyOpen() {
        for (var i = 0; i < uis.length; ++i)
            if (uis[i] && (uis[i].drawer || uis[i].popupCount > 0))
                return true
        return false
    }
    // Closes the drawer or popup of the newest screen that has one up.
    function closeTop() {
        for (var i = uis.length - 1; i >= 0; --i)
            if (uis[i] && uis[i].escape())
                return true
        return false
    }
}
