#pragma once

#include <QtGlobal>

// The player engine preference, stored as an integer under `lum.engine`.
enum class PlayerEngine { Auto = 0, Apple = 1, Vlc = 2 };

// 2 is libVLC, 1 the desktop's own media framework, anything else automatic.
inline PlayerEngine engineFromRaw(qint64 raw)
{
    return raw == 2 ? PlayerEngine::Vlc : raw == 1 ? PlayerEngine::Apple : PlayerEngine::Auto;
}
