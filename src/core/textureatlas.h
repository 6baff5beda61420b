#pragma once

// Qt Quick packs the small pictures of a window into one texture, sized by
// default from the window: the power of two above each side, so 2048x1024
// (8 MB) for the 1280x800 window, made with the first picture and kept for
// the life of the process (in main memory under a software renderer). The
// logo and the few pictures packed there fill a fraction of it. Sets it to
// 1024x1024 unless the user has set its size. Called before the scene graph
// starts, that is before the first window shows.
void limitTextureAtlas();
