#pragma once

#include "httpserver.h"

#include <QObject>
#include <QString>

// One IPTV server of the sample operator, on a port of its own, speaking the
// player API over a generated catalog.
class IptvServer : public QObject
{
    Q_OBJECT
public:
    IptvServer(QString id, QString name, QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    quint16 port() const { return m_http.port(); }
    QString id() const { return m_id; }
    QString name() const { return m_name; }
    HttpServer &http() { return m_http; }

private:
    QString m_id;
    QString m_name;
    HttpServer m_http;
};
