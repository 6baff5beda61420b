#pragma once

// The section screen's figures in the application's window (needs a display).
int sectionFigures();
// Movies with this many categories in the application's window (needs a display),
// beside the same screen with 5,000 categories measured in the same run.
int categoryFiguresBesideBaseline(int categories);
