#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <optional>

class AppState;
class Clock;
class Lang;
class LinkOpener;

// Whole days from `now` until `date`: none without a date, -1 when it has
// passed, else the seconds left divided by 86400 (0: under a day left).
// Computed in 64 bits and clamped to the int range.
std::optional<int> daysLeft(const std::optional<QDateTime> &date, qint64 nowMs);
// "1 day" or "<n> days".
QString dayPhrase(int n, const Lang &lang);

// The WhatsApp renewal and request links, their QR codes and the contact
// number, for the dialogs and the sign-in screen's request block.
class WhatsAppLinks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pretty READ pretty NOTIFY changed)
public:
    WhatsAppLinks(AppState &app, LinkOpener &opener, QObject *parent = nullptr);

    QString pretty() const;
    // The renewal link of `user`, or the new-account request when empty.
    Q_INVOKABLE QString link(const QString &user = QString()) const;
    Q_INVOKABLE void open(const QString &user = QString());

signals:
    void changed();

private:
    AppState &m_app;
    LinkOpener &m_opener;
};

// The account layers above every screen: the expiry-soon banner, the account
// information, expired-account and WhatsApp QR dialogs and the connection
// test. Each close clears only its own layer's flag in the app state.
class AccountOverlaysModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool soon READ soon NOTIFY changed)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(bool infoShown READ infoShown NOTIFY changed)
    Q_PROPERTY(bool expiredShown READ expiredShown NOTIFY changed)
    Q_PROPERTY(bool qrShown READ qrShown NOTIFY changed)
    Q_PROPERTY(bool speedTestShown READ speedTestShown NOTIFY changed)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    // Rows {label, value, tone} with tone "text", "danger" or "active".
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY changed)
    Q_PROPERTY(QVariantList expiredRows READ expiredRows NOTIFY changed)
    Q_PROPERTY(QString expiredUser READ expiredUser NOTIFY changed)
    Q_PROPERTY(QString qrUser READ qrUser NOTIFY changed)
    Q_PROPERTY(WhatsAppLinks *links READ links CONSTANT)

public:
    AccountOverlaysModel(AppState &app, Lang &lang, Clock *clock, LinkOpener &opener, QObject *parent = nullptr);

    // On the home screen with a session: an expired account opens its dialog;
    // one with 0 to 2 days left raises the banner once a day.
    Q_INVOKABLE void checkAccount();

    bool soon() const { return m_soon; }
    bool bannerShown() const;
    bool infoShown() const;
    bool expiredShown() const;
    bool qrShown() const;
    bool speedTestShown() const;
    QString bannerTitle() const;
    QString bannerText() const;
    QVariantList infoRows() const;
    QVariantList expiredRows() const;
    QString expiredUser() const;
    QString qrUser() const;
    WhatsAppLinks *links() { return &m_links; }

    Q_INVOKABLE void closeBanner();
    Q_INVOKABLE void renewFromBanner();
    Q_INVOKABLE void closeInfo();
    Q_INVOKABLE void renewFromInfo();
    Q_INVOKABLE void closeExpired();
    Q_INVOKABLE void closeQr();
    Q_INVOKABLE void closeSpeedTest();
    // Escape: closes the topmost layer (connection test, QR, expired, information).
    // False when none of them is up.
    Q_INVOKABLE bool escape();

signals:
    void changed();

private:
    void setSoon(bool on);
    std::optional<QDateTime> sessionExp() const;

    AppState &m_app;
    Lang &m_lang;
    Clock *m_clock;
    WhatsAppLinks m_links;
    bool m_soon = false;
};
