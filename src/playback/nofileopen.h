#pragma once

// Bars the calling thread, for the rest of its life, from opening any file
// (and from starting programs): every later open fails with EACCES. Threads
// it starts afterwards inherit the bar; the rest of the process keeps its
// rights. Returns false when the system offers no way to do it.
//
// For a libVLC thread that is about to open an address a stream has no
// business with (a server's redirect to file:): libVLC follows such a
// redirect on the thread that read it, and nothing else can stop it there.
bool barFileOpening();

// Bars the calling thread, for the rest of its life, from making network
// connections (connect() fails with EACCES), as barFileOpening() does for
// files. For a libVLC thread whose stream keeps answering with nothing: its
// http access asks again at once, without end, until the load is stopped.
bool barConnecting();
