// The detail answers (movie, series with its episodes), the short EPG and the
// account check.
#include "fuzzinput.h"
#include "jsondoc.h"
#include "xtreamclient.h"

#include <simdjson.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput in(data, size);
    const auto doc = JsonDoc::parse(in.rest);
    if (!doc)
        return 0;
    switch (in.selector % 4) {
    case 0: XtreamClient::readVodDetail(doc->root()); break;
    case 1: XtreamClient::readSeriesDetail(doc->root()); break;
    case 2: XtreamClient::readShortEPG(doc->root()); break;
    default:
        XtreamClient::readLogin(doc->root(), ServerInfo{"s1", "One", "127.0.0.1", "80"}, 1'800'000'000'000);
        break;
    }
    return 0;
}
