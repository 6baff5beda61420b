// The list answers: categories, live channels, movies and series, through the
// slice-by-slice reading of a body and through the whole-document reading; and
// the slicing itself with tiny slices, which must find the elements a whole
// reading finds.
#include "fuzzinput.h"
#include "jsondoc.h"
#include "xtreamclient.h"

#include <cstdlib>
#include <simdjson.h>

namespace {
void slicesMatchWhole(QByteArray body, qsizetype sliceBytes)
{
    const QByteArray original = body;
    size_t sliced = 0;
    double lastDone = 0;
    const auto result = JsonDoc::forEachSlice(
        body,
        [&](const simdjson::dom::array &arr, double done) {
            if (!(done >= lastDone && done <= 1.0))
                std::abort();
            lastDone = done;
            for (simdjson::dom::element e : arr) {
                (void)e;
                ++sliced;
            }
            return true;
        },
        sliceBytes);
    if (body != original)
        std::abort(); // the body is restored after reading
    if (result != JsonDoc::SliceResult::read)
        return;
    const auto doc = JsonDoc::parse(original);
    simdjson::dom::array whole;
    if (!doc || doc->root().get_array().get(whole) != simdjson::SUCCESS || whole.size() != sliced)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput in(data, size);
    if (in.selector >= 240) {
        slicesMatchWhole(in.rest, 1 + (in.selector - 240) * 4);
        return 0;
    }
    switch (in.selector % 8) {
    case 0: XtreamClient::readCategories(in.rest); break;
    case 1: XtreamClient::readLive(in.rest); break;
    case 2: XtreamClient::readVod(in.rest); break;
    case 3: XtreamClient::readSeries(in.rest); break;
    default:
        if (const auto doc = JsonDoc::parse(in.rest)) {
            switch (in.selector % 8) {
            case 4: XtreamClient::parseCategories(doc->root()); break;
            case 5: XtreamClient::parseLive(doc->root()); break;
            case 6: XtreamClient::parseVod(doc->root()); break;
            default: XtreamClient::parseSeries(doc->root()); break;
            }
        }
    }
    return 0;
}
