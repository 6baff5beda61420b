#pragma once

#include <QString>
#include <QUrl>

// The settings an operator fixes for a build: where the panel lives, its key,
// the speed-test page, the WhatsApp defaults and the vault's key inputs.
// Services take an AppConfig in their constructor so that tests can point
// them at a loopback operator; `fromBuild()` is what the application uses.
struct AppConfig
{
    QString panelBase;      // scheme://host[:port], no trailing slash
    QString panelKey;       // 40 letters and digits
    QUrl speedTestURL;
    QString whatsappDefault;
    QString waLinkBase;
    QString vaultLabel;     // 17 characters ending with '|'
    QString vaultFallback;  // 11 characters, word-word
    QString appVersion;     // "0" when the build names none
    // The operator's site as shown to users (under the logos, in the renewal
    // hint): one text for every screen.
    QString webAddress;

    static AppConfig fromBuild();
    // The build's settings with the panel moved to another base address.
    static AppConfig withPanelBase(const QString &base);

    QUrl configURL() const { return QUrl(panelBase + QStringLiteral("/wp-content/uploads/lumora/config.dat")); }
    QUrl helloURL() const { return QUrl(panelBase + QStringLiteral("/wp-json/lumora/v1/hello")); }
    QUrl byeURL() const { return QUrl(panelBase + QStringLiteral("/wp-json/lumora/v1/bye")); }
    QUrl expiredURL() const { return QUrl(panelBase + QStringLiteral("/wp-json/lumora/v1/expired")); }
    QByteArray userAgent() const { return QByteArrayLiteral("Lumora/") + appVersion.toUtf8(); }
};
