import QtQuick
import Lumora

// The dialogs' close button; Escape reaches it through the overlays' one Escape handler.
GhostButton {
    objectName: "dialogClose"
}
