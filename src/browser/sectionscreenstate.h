#pragma once

#include "categorylistmodel.h"
#include "section.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

class Clock;
class Lang;
class SectionModel;

// The section screen's own state beside its model: the rail and the category
// column (open or not), the count of interactions that restarts their
// 10-second auto-close, the rail's 5-second collapse in Movies and Series,
// and the texts and menus the screen draws from the model.
//
// Interactions (hover over the rail or the column, a panel opening) call
// bump(), which counts at most one per second; each counted one restarts
// the auto-close countdown, and the countdown closes both panels when it
// runs out. Until the first counted interaction nothing closes by itself.
class SectionScreenState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString section READ sectionText CONSTANT)
    Q_PROPERTY(bool railOpen READ railOpen WRITE setRailOpen NOTIFY railOpenChanged)
    Q_PROPERTY(bool catsOpen READ catsOpen WRITE setCatsOpen NOTIFY catsOpenChanged)
    Q_PROPERTY(int panelTick READ panelTick NOTIFY panelTickChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString selTitle READ selTitle NOTIFY textsChanged)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY textsChanged)
    // The rows of the category column (with a divider) and of the compact menu.
    Q_PROPERTY(CategoryListModel *categoryRows READ categoryRows CONSTANT)
    Q_PROPERTY(CategoryListModel *categoryMenu READ categoryMenu CONSTANT)
    // [{mode, title}], the current mode's title with a check mark.
    Q_PROPERTY(QVariantList sortMenu READ sortMenu NOTIFY textsChanged)
public:
    static constexpr int AutoCloseMs = 10'000;
    static constexpr int RailCollapseMs = 5'000;
    static constexpr qint64 BumpEveryMs = 1'000;

    SectionScreenState(Section section, SectionModel *model, Lang *lang, Clock *clock, QObject *parent = nullptr);

    Section section() const { return m_section; }
    bool railOpen() const { return m_railOpen; }
    void setRailOpen(bool open);
    bool catsOpen() const { return m_catsOpen; }
    void setCatsOpen(bool open);
    int panelTick() const { return m_panelTick; }

    // Counts an interaction when more than a second passed since the last counted one.
    Q_INVOKABLE void bump();
    Q_INVOKABLE void closePanels();
    // A row of the category column: clears the search, selects, closes both panels.
    Q_INVOKABLE void tapCategory(const QString &sel);
    // An item of the compact category menu: selects only (the search stays).
    Q_INVOKABLE void pickCategory(const QString &sel);
    Q_INVOKABLE void pickSort(const QString &mode);

    QString heading() const;
    QString emptyText() const;
    QString selTitle() const;
    QString sortTitle() const;
    CategoryListModel *categoryRows() { return &m_rows; }
    CategoryListModel *categoryMenu() { return &m_menu; }
    QVariantList sortMenu() const;

    // The countdowns, for tests: whether one runs, and running it out now.
    bool autoCloseRunning() const { return m_autoClose.isActive(); }
    bool railCollapseRunning() const { return m_railCollapse.isActive(); }
    void runOutAutoClose();
    void runOutRailCollapse();

signals:
    void railOpenChanged();
    void catsOpenChanged();
    void panelTickChanged();
    void textsChanged();

private:
    void reloadMenus();
    QString sectionText() const { return sectionName(m_section); }
    QString t(const QString &key) const;
    void restartAutoClose();
    void restartRailCollapse();

    Section m_section;
    QPointer<SectionModel> m_model;
    QPointer<Lang> m_lang;
    Clock *m_clock;
    bool m_railOpen = false;
    bool m_catsOpen = true;
    int m_panelTick = 0;
    qint64 m_lastBumpMs = 0;
    bool m_bumped = false; // the first bump always counts
    QTimer m_autoClose;
    QTimer m_railCollapse;
    CategoryListModel m_rows;
    CategoryListModel m_menu;
};
