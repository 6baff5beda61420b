#pragma once

#include "contentrecords.h"
#include "listbuilder.h"

class TextPack;

// Reads a JSON array of records in the catalog file's form onto the end of
// `out`, their repeated texts shared through `pack`, which may serve every
// part of one long list. False when the value is not an array or an element
// does not read; what was appended before that is then to be dropped.
template <typename T>
bool appendRecords(simdjson::dom::element array, ListBuilder<T> &out, TextPack &pack);
