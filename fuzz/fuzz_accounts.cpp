// The saved-accounts list; a list that reads must write and read back the same.
#include "fuzzinput.h"
#include "savedaccount.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput in(data, size);
    const auto list = SavedAccount::listFromJson(in.whole);
    if (!list)
        return 0;
    const auto again = SavedAccount::listFromJson(SavedAccount::listToJson(*list));
    if (!again || *again != *list)
        std::abort();
    return 0;
}
