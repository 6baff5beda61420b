#pragma once

// Open/close cycles of the full player in the app's own window, on each
// engine: the whole process's resident memory, open files and threads after
// the 5th cycle and after the last (needs a display).
int appPlayCycles(int cycles);
