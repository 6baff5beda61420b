#pragma once

#include "iptvserver.h"
#include "panelrecords.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

// A network manager that counts the requests it starts and the replies that
// have ended, so a test can see that a call waited for every request.
class CountingNam : public QNetworkAccessManager
{
public:
    int started = 0;
    int finished = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &req, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, req, data);
        ++started;
        connect(reply, &QNetworkReply::finished, this, [this] { ++finished; });
        return reply;
    }
};

// The configuration entry of a loopback IPTV server.
inline ServerInfo serverInfo(const IptvServer &s)
{
    return ServerInfo{s.id(), s.name(), QStringLiteral("127.0.0.1"), QString::number(s.port())};
}
