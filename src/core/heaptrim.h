#pragma once

// Hands the heap's free pages back to the system. Reading a large catalog
// and indexing it leave tens of megabytes free in the allocator's pools
// (the worker threads' above all), which it keeps for reuse and the system
// counts as the program's. Call it on a worker thread, after such a peak:
// it walks every pool.
void releaseFreeHeap();
