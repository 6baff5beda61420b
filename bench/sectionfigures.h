#pragma once

// The section screen's figures in the application's window (needs a display).
int sectionFigures();
// Movies with this many categories in the application's window (needs a display).
int categoryFigures(int categories);
