#pragma once

// The section screen's figures in the application's window (needs a display).
int sectionFigures();
