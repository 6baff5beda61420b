#pragma once

#include "clock.h"

#include <QObject>
#include <QQmlPropertyMap>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Prefs;

// The interface language: "es" or "en" (a stray stored value stays in force
// and reads as Spanish). Chosen when the object is built: the text stored under
// `lum.lang`, whatever it holds; otherwise "en" when the first preferred
// language of the system begins with "en", else "es". The chosen value is not
// stored; every toggle is. One object per process, built by the composition
// root; `t()` and the date functions follow its language.
//
// QML reads every text through `lang.tr`, a map with one notifying property per
// key: `text: lang.tr["home.live"]`. A switch of language updates every value,
// so each binding follows it. The date helpers (`lang.date(d)` and the rest)
// are plain calls: a binding that must follow a switch outside a rebuild of
// the view tree also names `lang.code`, e.g. `text: (lang.code, lang.date(exp))`.
class Lang : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Lang)
    QML_UNCREATABLE("The application builds the one Lang object")
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(bool english READ english NOTIFY codeChanged)
    Q_PROPERTY(QQmlPropertyMap *tr READ tr CONSTANT)
public:
    static constexpr const char *PrefKey = "lum.lang";

    // `preferredLanguages`: the system's preferred language tags, first the most preferred.
    Lang(Prefs &prefs, const QStringList &preferredLanguages, Clock *clock = Clock::system(),
         QObject *parent = nullptr);
    // Uses the system's UI languages.
    explicit Lang(Prefs &prefs, QObject *parent = nullptr);

    static QString chooseCode(const std::optional<QString> &stored, const QStringList &preferredLanguages);

    QString code() const { return m_code; }
    bool english() const;
    QQmlPropertyMap *tr() const { return m_tr; }

    // "en" becomes "es", anything else "en"; the new code is stored.
    Q_INVOKABLE void toggle();

    Q_INVOKABLE QString t(const QString &key) const;
    // Dates from QML (a Date, or null/undefined for none).
    Q_INVOKABLE QString date(const QVariant &date) const;
    Q_INVOKABLE QString time(const QVariant &date) const;
    Q_INVOKABLE QString dateTime(const QVariant &date) const;
    // The age of `date` at the clock's current time.
    Q_INVOKABLE QString ago(const QVariant &date) const;
    // The clocks' lines at the clock's current time (see clockTimeText/clockDateText).
    Q_INVOKABLE QString clockTime() const;
    Q_INVOKABLE QString clockDate() const;

    Clock *clock() const { return m_clock; }

signals:
    void codeChanged();

private:
    void apply();

    Prefs &m_prefs;
    Clock *m_clock;
    QString m_code;
    QQmlPropertyMap *m_tr;
};
