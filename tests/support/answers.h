#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtTest>

namespace TestSupport {

// The answers of one player-API action that a network manager has received,
// for tests of a late answer: once it has come and everything it set off has
// run, what it would have changed can be checked.
class Answers : public QObject
{
public:
    Answers(QNetworkAccessManager *nam, const QString &action)
    {
        connect(nam, &QNetworkAccessManager::finished, this, [this, action](QNetworkReply *reply) {
            if (QUrlQuery(reply->url()).queryItemValue(QStringLiteral("action")) == action)
                ++m_count;
        });
    }

    int count() const { return m_count; }

    // Waits for `n` answers in all, then for the work they set off: their
    // bodies read on worker threads and the results handed back through the
    // event loop. False when the answers do not come.
    bool settle(int n, int timeoutMs = 10000) const
    {
        if (!QTest::qWaitFor([&] { return m_count >= n; }, timeoutMs))
            return false;
        for (int round = 0; round < 2; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        return true;
    }

private:
    int m_count = 0;
};

} // namespace TestSupport
