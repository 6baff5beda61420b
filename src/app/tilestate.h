#pragma once

#include "section.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ContentStore;
struct SectionCatalog;
class Lang;

// What a section tile shows, derived from the catalog store for one section.
struct TileState
{
    bool busy = false;  // a download of the section runs
    bool has = false;   // a catalog is loaded
    bool ready = false; // has and not busy
    double fill = 0;    // lit share of the tile, 0..1: the progress while busy, else 1 with a catalog
    int percent = 0;    // fill × 100, truncated
    QString countText;  // items of the catalog with the locale's grouping; empty: none to show
    QString ageText;    // the catalog's age in words; empty: no date, or busy
    bool ageGold = false; // the catalog is more than two days old
    bool failed = false;  // the last download failed and none runs

    static constexpr qint64 OldAfterSecs = 172800;
};

// A count written with the locale's digit grouping. Qt applies a locale's
// minimum grouping (Spanish: none below five digits) to every group, so a
// Spanish 1000001 would read "1000.001"; here, once a number is grouped at
// all, every group of three is: "1.000.001". Four digits follow the locale
// ("1000" in Spanish, "1,000" in English).
QString groupedCount(qlonglong n, const QLocale &locale);

// `progress` is the store's figure for the section; one that is not a finite
// number counts as 0, and it is held to 0..1.
TileState tileState(bool busy, const SectionCatalog *catalog, double progress, const QDateTime &now,
                    bool english);
TileState tileState(const ContentStore &store, Section section, const QDateTime &now, bool english);

// The tile state for QML: follows the store's catalogs, progress and busy set
// and the language. `content` is the ContentStore, `lang` the Lang (its clock
// gives "now" for the age).
class SectionTileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *content READ content WRITE setContent NOTIFY inputsChanged)
    Q_PROPERTY(QObject *lang READ lang WRITE setLang NOTIFY inputsChanged)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool has READ has NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(double fill READ fill NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString ageText READ ageText NOTIFY changed)
    Q_PROPERTY(bool ageGold READ ageGold NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    using QObject::QObject;

    QObject *content() const;
    void setContent(QObject *content);
    QObject *lang() const;
    void setLang(QObject *lang);
    QString section() const { return m_section; }
    void setSection(const QString &section);

    bool busy() const { return m_state.busy; }
    bool has() const { return m_state.has; }
    bool ready() const { return m_state.ready; }
    double fill() const { return m_state.fill; }
    int percent() const { return m_state.percent; }
    QString countText() const { return m_state.countText; }
    QString ageText() const { return m_state.ageText; }
    bool ageGold() const { return m_state.ageGold; }
    bool failed() const { return m_state.failed; }

    // Reads the store again (the age moves on with the time).
    Q_INVOKABLE void refresh();

signals:
    void inputsChanged();
    void changed();

private:
    void connectInputs();

    QPointer<ContentStore> m_content;
    QPointer<Lang> m_lang;
    QString m_section;
    TileState m_state;
    QList<QMetaObject::Connection> m_connections;
};
