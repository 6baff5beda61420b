#pragma once

#include <QString>
#include <QStringView>

// Search and rating helpers of the catalog browser; pure, any thread.

// The search form of a text: spaces, tabs and the other Unicode space
// separators trimmed from both ends (line breaks stay), decomposed, marks
// dropped and case-folded. No locale takes part, so "Ñandú " and "nandu"
// fold alike everywhere.
QString fold(QStringView text);

// True when `c` is a blank that `fold` trims: a tab or a space separator.
bool isHorizontalSpace(QChar c);

// A rating text as a number: "," reads as ".", then exactly a finite
// [sign] mantissa [exponent], the mantissa being digits with an optional
// point ("5", "5.", ".5", "5.5"), as the C library reads numbers; anything
// else (blank, "N/A", "nan", "inf", "1e999", a leading blank) is 0.
double ratingValue(QStringView text);
