#include "iptvserver.h"

IptvServer::IptvServer(QString id, QString name, QObject *parent)
    : QObject(parent), m_id(std::move(id)), m_name(std::move(name))
{
}

bool IptvServer::listen(quint16 port)
{
    return m_http.listen(port);
}
