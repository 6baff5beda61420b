#pragma once

// Qt Quick packs the small pictures of a window into one texture, sized by
// default from the window: the power of two above each side, so 2048x1024
// (8 MB) for the 1280x800 window, made whole with the first picture and kept
// for the life of the process (in main memory under a software renderer).
// What is packed there (the section pictures, the icons, the channels' small
// logos) fills a fraction of it. Sets it to 512x512 (1 MB) unless the user
// has set its size: pictures above half its side, and those that no longer
// fit, get a texture of their own, of their own size. Called before the scene
// graph starts, that is before the first window shows.
void limitTextureAtlas();
