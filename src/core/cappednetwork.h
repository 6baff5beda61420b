#pragma once

#include <QNetworkAccessManager>

class QNetworkReply;

// A network manager whose every answer has a size limit: a reply whose body
// is announced or grows past `maxAnswerBytes` is aborted at once (it ends with
// OperationCanceledError), so a hostile or broken server cannot fill the
// memory with one answer. answerTooLarge() tells such a reply, also one that
// ended as it passed the limit; callers treat it as a failed request.
class CappedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // Far above the largest real catalog (about 35 MB for 100,000 movies).
    static constexpr qint64 DefaultMaxAnswerBytes = 256LL * 1024 * 1024;

    explicit CappedNetworkAccessManager(qint64 maxAnswerBytes = DefaultMaxAnswerBytes, QObject *parent = nullptr);

    qint64 maxAnswerBytes() const { return m_max; }
    void setMaxAnswerBytes(qint64 bytes) { m_max = bytes; }

    // Whether the reply was stopped for passing its manager's limit.
    static bool answerTooLarge(const QNetworkReply *reply);
    // Stops a reply whose reader found it past the limit (before the manager
    // saw it): it then counts as too large like any other.
    static void stopTooLarge(QNetworkReply *reply);
    // The limit of the manager that made the reply; 0 when it has none.
    static qint64 limitOf(const QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    qint64 m_max;
};
