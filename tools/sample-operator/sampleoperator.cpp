/*
 * Puts together a local operator: one panel server, a speed-test page and a row of IPTV servers.
 * The constructor creates the servers and routes, start() opens the ports, and only then is the
 * default configuration built, because it contains the ports actually in use. Each request for the
 * configuration file serialises and seals the current content anew. Changes to the configuration
 * therefore reach clients on their next fetch, without a restart.
 */
#include "sampleoperator.h"

#include "crypto.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

// The endpoints take their key from m_options, not from the moved-from parameter. This relies on
// m_options being declared before m_endpoints, as members are initialised in declaration order.
SampleOperator::SampleOperator(SampleOperatorOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_endpoints(m_options.panelKey)
{
    m_endpoints.install(m_panel);
    const QString &mark = m_options.markup;
    m_endpoints.setInbox(QJsonArray{
        QJsonObject{{"id", 201}, {"type", 0}, {"text", mark + "Thanks for watching with us. Your inbox lives here."},
                    {"start", 0}, {"end", 0}},
    });
    // Ids and names count from 1, so index 0 becomes "s1" and "Sample Server 1". The servers are
    // children of this object, which deletes them.
    for (int i = 0; i < m_options.iptvServers; ++i) {
        m_iptv << new IptvServer(QStringLiteral("s%1").arg(i + 1),
                                 mark + QStringLiteral("Sample Server %1").arg(i + 1), this);
        m_iptv.last()->setMediaDir(m_options.mediaDir);
        if (!mark.isEmpty()) {
            // Starts from the server's present style and changes the markup alone, so whatever
            // else its id selected is kept.
            CatalogStyle style = m_iptv.last()->catalogStyle();
            style.markup = mark;
            m_iptv.last()->setCatalogStyle(style);
        }
    }
    m_panel.route(QStringLiteral("/promo/"), [this](const HttpRequest &req) { return m_pictures.answer(req); });
    m_panel.route(configPath(), [this](const HttpRequest &) {
        return HttpResponse::text(configFile());
    });
}

// Opens the panel, the speed-test page and the IPTV servers in that order and stops at the first
// port that fails, leaving it in m_failedPort. A new call clears the port of an earlier failure.
bool SampleOperator::start()
{
    m_failedPort.reset();
    if (!m_panel.listen(m_options.panelPort)) {
        m_failedPort = m_options.panelPort;
        return false;
    }
    if (!m_speedTest.listen(m_options.speedTestPort)) {
        m_failedPort = m_options.speedTestPort;
        return false;
    }
    for (int i = 0; i < m_iptv.size(); ++i) {
        // A given first port is counted upwards, so 8788 leads to 8789 for the second server. Zero
        // must stay zero for each server, since adding the index would ask for port 1 instead of a
        // free one.
        const quint16 port = m_options.firstIptvPort ? quint16(m_options.firstIptvPort + i) : 0;
        if (!m_iptv[i]->listen(port)) {
            m_failedPort = port;
            return false;
        }
    }
    // A configuration set before start() is kept. The default has to wait until here, as it names
    // the listening ports and the panel's address.
    if (m_config.isEmpty())
        m_config = defaultConfig();
    return true;
}

QJsonObject SampleOperator::defaultConfig() const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString &mark = m_options.markup;
    QJsonArray servers;
    for (IptvServer *s : m_iptv)
        servers.append(QJsonObject{{"id", s->id()}, {"name", s->name()},
                                   {"url", "127.0.0.1"}, {"port", QString::number(s->port())}});
    // The times are relative to now: p2 began an hour ago and runs for 30 more days, while p3
    // ended an hour ago. A client that filters by time thus has one to show and one to drop.
    const QJsonArray promos{
        QJsonObject{{"id", "p1"}, {"title", mark + "Welcome to the sample operator"},
                    {"image", m_panel.baseUrl() + "/promo/p1.png"}, {"start", 0}, {"end", 0}},
        QJsonObject{{"id", "p2"}, {"title", mark + "Weekend cinema"},
                    {"image", m_panel.baseUrl() + "/promo/p2.png"}, {"start", double(now - 3600)},
                    {"end", double(now + 30 * 86400)}},
        QJsonObject{{"id", "p3"}, {"title", mark + "Expired promotion"},
                    {"image", m_panel.baseUrl() + "/promo/p3.png"}, {"start", double(now - 7200)},
                    {"end", double(now - 3600)}},
    };
    // The three messages use places 0, 1 and 2, and the last also names server "s1", so a client
    // can be tried with both general and server-bound texts.
    const QJsonArray messages{
        QJsonObject{{"id", 101}, {"type", 1}, {"text", mark + "Scheduled maintenance tonight from 02:00 to 03:00."},
                    {"start", 0}, {"end", 0}, {"place", 0}},
        QJsonObject{{"id", 102}, {"type", 0}, {"text", mark + "Sign in with the account we sent you by e-mail."},
                    {"start", 0}, {"end", 0}, {"place", 1}},
        QJsonObject{{"id", 103}, {"type", 0}, {"text", mark + "New movies arrive every Friday."},
                    {"server", "s1"}, {"start", double(now - 86400)}, {"end", double(now + 86400 * 60)},
                    {"place", 2}},
    };
    return QJsonObject{{"v", 1},
                       {"generated", double(now)},
                       {"servers", servers},
                       {"promos", promos},
                       {"messages", messages},
                       {"whatsapp", "5491122334455"}};
}

// Hashing turns a panel key of any length into the 32 bytes of a SHA-256 digest. A failed sealing
// gives an empty array.
QByteArray SampleOperator::seal(const QByteArray &plaintext, const QString &panelKey)
{
    const auto box = Crypto::seal(Crypto::sha256(panelKey.toUtf8()), plaintext);
    return box ? box->toBase64() : QByteArray();
}

QByteArray SampleOperator::configFile() const
{
    // Tests for null rather than empty, so a plaintext set to "" is published as an empty
    // configuration instead of falling back to the JSON.
    const QByteArray plain = m_plaintext.isNull()
                                 ? QJsonDocument(m_config).toJson(QJsonDocument::Compact)
                                 : m_plaintext;
    return seal(plain, m_options.panelKey) + "\n";
}
