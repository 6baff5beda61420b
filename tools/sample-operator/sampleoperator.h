#pragma once

#include "httpserver.h"
#include "iptvserver.h"
#include "panelendpoints.h"
#include "samplepictures.h"
#include "speedtestpage.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <optional>

// The operator's side on loopback: its web panel (the sealed configuration
// file and, later, the panel endpoints) and its IPTV servers.
struct SampleOperatorOptions
{
    QString panelKey;          // the key the configuration is sealed with
    quint16 panelPort = 0;     // 0: any free port
    quint16 firstIptvPort = 0; // 0: any free ports; else consecutive ports from here
    int iptvServers = 2;
    quint16 speedTestPort = 0; // the stand-in speed-test page; 0: any free port
    QString mediaDir;          // what the IPTV servers stream (scripts/make-media); none when empty
    // Put before every name and text the operator serves (server names,
    // promotions, messages, and every name of the IPTV catalogs), as a
    // hostile operator would send markup. None when empty.
    QString markup;
};

class SampleOperator : public QObject
{
    Q_OBJECT
public:
    explicit SampleOperator(SampleOperatorOptions options, QObject *parent = nullptr);

    bool start();
    // After a failed start: the port that could not be listened on (0: any free port).
    std::optional<quint16> failedPort() const { return m_failedPort; }

    HttpServer &panel() { return m_panel; }
    PanelEndpoints &endpoints() { return m_endpoints; }
    QList<IptvServer *> iptvServers() const { return m_iptv; }
    QString panelBase() const { return m_panel.baseUrl(); }
    SpeedTestPage &speedTest() { return m_speedTest; }
    QUrl speedTestUrl() const { return QUrl(m_speedTest.url()); }

    // The configuration it publishes, as JSON; tests may change it.
    QJsonObject config() const { return m_config; }
    void setConfig(const QJsonObject &config) { m_config = config; }
    // Publishes this exact plaintext instead of the JSON above (for invalid configurations).
    void setConfigPlaintext(const QByteArray &plaintext) { m_plaintext = plaintext; }

    // The configuration file's body: base64 of the sealed plaintext.
    QByteArray configFile() const;
    static QByteArray seal(const QByteArray &plaintext, const QString &panelKey);

    static QString configPath() { return QStringLiteral("/wp-content/uploads/lumora/config.dat"); }

private:
    QJsonObject defaultConfig() const;

    SampleOperatorOptions m_options;
    HttpServer m_panel;
    PanelEndpoints m_endpoints;
    QList<IptvServer *> m_iptv;
    SpeedTestPage m_speedTest;
    QJsonObject m_config;
    QByteArray m_plaintext;
    SamplePictures m_pictures;
    std::optional<quint16> m_failedPort;
};
