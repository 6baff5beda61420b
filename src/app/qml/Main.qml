import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 620
    visible: true
    title: ""
    color: "#0B0F1A"
}
