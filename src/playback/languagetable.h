#pragma once

// The ISO 639-2 languages with their names in English and Spanish (the first
// name where a language has several), generated at build time.
struct LanguageEntry
{
    const char *code;     // the two-letter code, or the three-letter one where there is none
    const char *alpha3;   // terminology code
    const char *bib;      // bibliographic code, empty when the same
    const char *en;
    const char *es;       // UTF-8
};

extern const LanguageEntry LanguageTable[];
extern const int LanguageTableSize;
