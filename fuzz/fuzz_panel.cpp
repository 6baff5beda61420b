// The panel's answers: the greeting with its inbox, and the expiry lookup.
#include "fuzzinput.h"
#include "panelapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput in(data, size);
    if (in.selector % 2)
        PanelAPI::readExpired(in.rest);
    else
        PanelAPI::readHello(in.rest);
    return 0;
}
