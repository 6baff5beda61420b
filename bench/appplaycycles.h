#pragma once

// Open/close cycles of the full player in the app's own window, on each
// engine: the whole process's resident memory, open files and threads after
// the 5th cycle and after the last (needs a display).
// With `census`, the live QObjects by class that the plays left behind.
int appPlayCycles(int cycles, bool census = false);
