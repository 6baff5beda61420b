// The operator's sealed configuration: the raw file through decryption and
// decoding, and plaintext JSON straight into the decoder. What decodes must
// encode and decode to the same configuration.
#include "appconfig.h"
#include "fuzzinput.h"
#include "panelrecords.h"
#include "remoteconfig.h"

#include <QJsonDocument>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString key = AppConfig::fromBuild().panelKey;
    const FuzzInput in(data, size);
    std::optional<QByteArray> plain;
    if (in.selector % 2 == 0)
        plain = RemoteConfig::decrypt(in.rest, key);
    else
        plain = in.rest;
    if (!plain)
        return 0;
    const auto config = PanelConfig::fromJson(*plain);
    if (!config)
        return 0;
    config->activePromos(1'800'000'000);
    for (const ServerInfo &s : config->servers)
        s.base();
    const auto again = PanelConfig::fromJson(QJsonDocument(config->toJson()).toJson(QJsonDocument::Compact));
    if (!again || !(*again == *config))
        std::abort();
    return 0;
}
