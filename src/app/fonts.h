#pragma once

#include <QString>
#include <QStringList>

// The UI font and the icon font ship in the application's resources, so the
// program looks the same whatever the machine has installed.

// Loads both fonts from the resources and makes the UI font the application's
// default. Call once, after the QGuiApplication exists and before any QML is
// loaded. Returns false when a font file is missing or unreadable; the program
// still runs then, with the platform's fonts and without symbols.
bool registerFonts();

// The resource paths registerFonts() loads, UI font weights first.
QStringList bundledFontFiles();

QString uiFontFamily();   // "Inter"
QString iconFontFamily(); // "Material Design Icons"
