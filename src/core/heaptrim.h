#pragma once

#include <QString>

// Hands the heap's free pages back to the system. Reading a large catalog
// and indexing it leave tens of megabytes free in the allocator's pools
// (the worker threads' above all), which it keeps for reuse and the system
// counts as the program's. Call it on a worker thread, after such a peak:
// it walks every pool.
void releaseFreeHeap();

// Hands back to the system the pages of the read-only mappings (code,
// constants) of the shared libraries whose file name starts with
// `fileNamePrefix`: a large library used for a while and then idle (the web
// engine after the connection test) otherwise stays resident for the rest of
// the process. Nothing is lost: a page that is needed again is read back in
// from the file. Pages that another process maps as well stay. Gives the
// bytes of the mappings handed back, 0 when none matched, -1 where the system
// offers no way.
qint64 releaseLibraryPages(const QString &fileNamePrefix);
