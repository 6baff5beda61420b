#pragma once

#include <QString>

// A subtitle cue as plain text: markup tags removed (<i>, <b>, <font ...>,
// <span ...>), entities decoded (&amp; &lt; &gt; &quot; &apos; and numeric
// ones), white space and line breaks trimmed at both ends.
QString plainCueText(const QString &markup);
