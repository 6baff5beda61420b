#pragma once

// The movie's page still and the 1080p movie playing in the app's own window,
// beside an empty window and gst-launch-1.0 (needs a display).
int playFigures(int seconds);
