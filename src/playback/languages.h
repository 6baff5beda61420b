#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Language names of audio and subtitle tracks, in English or Spanish.

// The name of a language code or tag ("spa", "es-419", "pt-br"), first
// letter in upper case; nothing for "", "und" and codes without a name.
std::optional<QString> langName(const QString &code, bool english);

// Two codes name the same language: es, spa and es-419 do; codes without a name never.
bool sameLanguage(const QString &a, const QString &b, bool english);

// libVLC's track names made readable: "Track 1 - [English]" -> "English",
// "Stereo - [Spanish]" -> "Stereo", "" -> "Track 3"; repeats get a number.
QStringList cleanNames(const QStringList &names, bool english);

// The name of a track known only by its position n (from 1): "Track 2", "Pista 2".
QString trackNumberName(int n, bool english);
