// A cached catalog file, and the catalog written back from what was read
// must read again.
#include "fuzzinput.h"
#include "sectioncatalog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput in(data, size);
    const auto c = SectionCatalog::fromFile(in.whole);
    if (c && !SectionCatalog::fromFile(c->toFile()))
        std::abort();
    return 0;
}
