#include "cappednetwork.h"

#include <QNetworkReply>

namespace {
constexpr char TooLargeProperty[] = "lumoraAnswerTooLarge";
}

CappedNetworkAccessManager::CappedNetworkAccessManager(qint64 maxAnswerBytes, QObject *parent)
    : QNetworkAccessManager(parent), m_max(maxAnswerBytes)
{
}

bool CappedNetworkAccessManager::answerTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(TooLargeProperty).toBool();
}

void CappedNetworkAccessManager::stopTooLarge(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->setProperty(TooLargeProperty, true);
    if (!reply->isFinished())
        reply->abort();
}

qint64 CappedNetworkAccessManager::limitOf(const QNetworkReply *reply)
{
    const auto *nam = reply ? qobject_cast<const CappedNetworkAccessManager *>(reply->manager()) : nullptr;
    return nam && nam->m_max > 0 ? nam->m_max : 0;
}

QNetworkReply *CappedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    const qint64 max = m_max;
    // A HEAD answer announces the length of a body it does not send.
    if (!reply || max <= 0 || op == HeadOperation)
        return reply;
    // The reply holds what arrived until it is read: stop it as soon as the
    // announced length or the bytes received pass the limit.
    // A reply may end in the same moment its last piece passes the limit
    // (the final progress report comes after the reply has finished): it is
    // marked all the same, and its callers fail it.
    const auto stop = [reply] { stopTooLarge(reply); };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, max, stop] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > max)
            stop();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [max, stop](qint64 received, qint64 total) {
        if (received > max || total > max)
            stop();
    });
    return reply;
}
