pragma Singleton
import QtQuick
import Lumora

// The one palette every screen draws with, and the fonts.
QtObject {
    readonly property color bg: "#130923"      // window and screens
    readonly property color side: "#170D26"    // side columns
    readonly property color card: "#1E1033"    // cards, boxes, ghost buttons
    readonly property color cardOn: "#2A1452"  // a selected or highlighted card
    readonly property color line: "#3B2766"    // outlines
    readonly property color line2: "#2A1C42"   // fainter lines
    readonly property color text: "#F5F0FF"    // main text
    readonly property color soft: "#DCD2F0"    // secondary text
    readonly property color muted: "#BBADD9"   // hints and inactive text
    readonly property color primary: "#7C3AED" // the accent
    readonly property color gold: "#FFB61E"    // highlights and progress
    readonly property color gold2: "#FFD27A"   // lighter highlights
    readonly property color danger: "#FF6B7A"  // errors and destructive actions

    // Text of the destructive ghost button.
    readonly property color dangerText: "#FFB4BF"

    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: Icons.family
}
