/*
 * Turns the LUMORA_BUILD_ macros into an AppConfig. Both builders strip trailing slashes from the
 * panel base, because the URL getters append paths that begin with one.
 */
#include "appconfig.h"

#include "buildconfig.h"

AppConfig AppConfig::fromBuild()
{
    AppConfig c;
    c.panelBase = QStringLiteral(LUMORA_BUILD_PANEL_BASE);
    while (c.panelBase.endsWith(QLatin1Char('/')))
        c.panelBase.chop(1);
    c.panelKey = QStringLiteral(LUMORA_BUILD_PANEL_KEY);
    c.speedTestURL = QUrl(QStringLiteral(LUMORA_BUILD_SPEEDTEST_URL));
    c.whatsappDefault = QStringLiteral(LUMORA_BUILD_WHATSAPP_DEFAULT);
    c.waLinkBase = QStringLiteral(LUMORA_BUILD_WA_LINK_BASE);
    c.vaultLabel = QStringLiteral(LUMORA_BUILD_VAULT_LABEL);
    c.vaultFallback = QStringLiteral(LUMORA_BUILD_VAULT_FALLBACK);
    c.appVersion = QStringLiteral(LUMORA_BUILD_VERSION);
    c.webAddress = QStringLiteral(LUMORA_BUILD_WEB_ADDRESS);
    // Without this, userAgent() would end in a bare "Lumora/".
    if (c.appVersion.isEmpty())
        c.appVersion = QStringLiteral("0");
    return c;
}

AppConfig AppConfig::withPanelBase(const QString &base)
{
    AppConfig c = fromBuild();
    c.panelBase = base;
    while (c.panelBase.endsWith(QLatin1Char('/')))
        c.panelBase.chop(1);
    return c;
}
