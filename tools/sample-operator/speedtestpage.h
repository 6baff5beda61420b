#pragma once

#include "httpserver.h"

#include <QObject>

// A stand-in for the hosted speed-test page, at the root path of its own
// port, with the markup the connection test's page script looks for: the
// current-server link, the server picker with its search field, the start
// button and, shortly after it is pressed, the finished result tiles.
class SpeedTestPage : public QObject
{
    Q_OBJECT
public:
    struct Mode
    {
        bool preferredCurrent = false; // the page already uses the preferred server
        bool preferredListed = true;   // the picker lists the preferred server
        bool serverLink = true;        // the current-server link shows at all
        bool startButton = true;       // the start button shows
        bool nullFigures = false;      // ping and jitter tiles are missing
        int measureMs = 1500;          // from the start button to the results
        double ping = 12, jitter = 3, download = 93.4, upload = 41.7;
    };

    explicit SpeedTestPage(QObject *parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    QString url() const { return m_server.baseUrl() + QLatin1Char('/'); }
    HttpServer &server() { return m_server; }
    void setMode(const Mode &mode) { m_mode = mode; }
    const Mode &mode() const { return m_mode; }

    QByteArray html() const;

private:
    HttpServer m_server;
    Mode m_mode;
};
