/*
 * Keeps the open state of a section screen's rail and category panel, and derives the screen's
 * texts and menus from the model and language. Opening a panel reports activity through bump(),
 * which restarts the auto-close countdown; the rail has a second, shorter-lived path through its
 * own collapse timer. Both timers close panels through the same setters as everyone else, so
 * signals fire only on real changes. Category and sort picks go to the model, whose signals come
 * back as textsChanged and, for a new catalog, a menu reload.
 */
#include "sectionscreenstate.h"

#include "clock.h"
#include "lang.h"
#include "sectionmodel.h"

SectionScreenState::SectionScreenState(Section section, SectionModel *model, Lang *lang, Clock *clock,
                                       QObject *parent)
    : QObject(parent),
      m_section(section),
      m_model(model),
      m_lang(lang),
      m_clock(clock ? clock : Clock::system()),
      m_rows(section, model, {true, QStringLiteral("folder.fill")}),
      m_menu(section, model, {false, QStringLiteral("folder")})
{
    // Parented, so that QML never takes them as its own.
    m_rows.setParent(this);
    // Both objects are members, destroyed before the QObject base. Their destructors take them off
    // the child list, so the base doesn't delete them again.
    m_menu.setParent(this);
    m_autoClose.setSingleShot(true);
    m_autoClose.setInterval(AutoCloseMs);
    connect(&m_autoClose, &QTimer::timeout, this, &SectionScreenState::closePanels);
    m_railCollapse.setSingleShot(true);
    m_railCollapse.setInterval(RailCollapseMs);
    connect(&m_railCollapse, &QTimer::timeout, this, [this] { setRailOpen(false); });

    if (m_model) {
        // These four changes can alter a heading, title or empty text; only a new catalog also
        // reloads the menus.
        for (auto signal : {&SectionModel::selChanged, &SectionModel::queryChanged, &SectionModel::sortChanged,
                            &SectionModel::catalogChanged})
            connect(m_model.data(), signal, this, &SectionScreenState::textsChanged);
        connect(m_model.data(), &SectionModel::catalogChanged, this, &SectionScreenState::reloadMenus);
    }
    if (m_lang) {
        connect(m_lang.data(), &Lang::codeChanged, this, &SectionScreenState::textsChanged);
        connect(m_lang.data(), &Lang::codeChanged, this, &SectionScreenState::reloadMenus);
    }
}

void SectionScreenState::setRailOpen(bool open)
{
    if (open == m_railOpen)
        return;
    // Stored before restartRailCollapse(), which reads it: opening starts the collapse timer,
    // closing just stops it.
    m_railOpen = open;
    emit railOpenChanged();
    restartRailCollapse();
    if (open)
        bump();
}

void SectionScreenState::setCatsOpen(bool open)
{
    if (open == m_catsOpen)
        return;
    m_catsOpen = open;
    emit catsOpenChanged();
    if (open)
        bump();
}

void SectionScreenState::bump()
{
    const qint64 now = m_clock->nowMs();
    // Limits how often activity counts: a call at most BumpEveryMs after the last accepted one is
    // dropped, the exact limit included. m_bumped lets the first call through, when there is no
    // earlier time to compare with.
    if (m_bumped && now - m_lastBumpMs <= BumpEveryMs)
        return;
    m_bumped = true;
    m_lastBumpMs = now;
    ++m_panelTick;
    emit panelTickChanged();
    restartAutoClose();
}

void SectionScreenState::restartAutoClose()
{
    // One countdown at a time, started only while a panel is open.
    m_autoClose.stop();
    // The stop above comes first, so a call with both panels closed cancels a running countdown.
    if (m_panelTick < 1 || (!m_railOpen && !m_catsOpen))
        return;
    m_autoClose.start();
}

void SectionScreenState::restartRailCollapse()
{
    m_railCollapse.stop();
    // The Live rail gets no collapse timer; of the two countdowns, only auto-close applies to it.
    if (m_railOpen && m_section != Section::Live)
        m_railCollapse.start();
}

void SectionScreenState::runOutAutoClose()
{
    // Does at once what the timeout would do, but only while a countdown is running; otherwise the
    // panels stay as they are.
    if (!m_autoClose.isActive())
        return;
    m_autoClose.stop();
    closePanels();
}

void SectionScreenState::runOutRailCollapse()
{
    if (!m_railCollapse.isActive())
        return;
    m_railCollapse.stop();
    setRailOpen(false);
}

void SectionScreenState::closePanels()
{
    // Panels already closed make both setters return early, so nothing is emitted.
    setRailOpen(false);
    setCatsOpen(false);
}

void SectionScreenState::tapCategory(const QString &sel)
{
    if (m_model) {
        // A non-empty query overrides the selection, so it has to be cleared for the category to
        // show. Each setter starts a pass, and the second makes the first stale.
        m_model->setQuery(QString());
        m_model->setSel(CatSel::fromText(sel));
    }
    setCatsOpen(false);
    setRailOpen(false);
}

void SectionScreenState::pickCategory(const QString &sel)
{
    // Leaves the query and panels untouched, so during a search the rows don't follow the new
    // selection until the query is cleared.
    if (m_model)
        m_model->setSel(CatSel::fromText(sel));
}

void SectionScreenState::pickSort(const QString &mode)
{
    if (!m_model)
        return;
    // An unknown name is ignored here, while the model's own text setter would switch to Original.
    if (auto m = sortModeFromName(mode))
        m_model->setSort(*m);
}

QString SectionScreenState::t(const QString &key) const
{
    return m_lang ? m_lang->t(key) : key;
}

QString SectionScreenState::selTitle() const
{
    return m_model ? m_model->titleFor(m_model->sel().text()) : QString();
}

QString SectionScreenState::heading() const
{
    // The untrimmed text decides: blanks alone still read as a search.
    if (m_model && !m_model->query().isEmpty())
        return t(QStringLiteral("search.results")) + QStringLiteral(" \u201C") + m_model->query()
               + QStringLiteral("\u201D");
    return selTitle();
}

QString SectionScreenState::emptyText() const
{
    if (!m_model)
        return t(QStringLiteral("empty.category"));
    // Checked before the selection because a search covers the whole section, whichever category
    // is selected.
    if (!m_model->query().isEmpty())
        return t(QStringLiteral("empty.search"));
    switch (m_model->sel().kind) {
    case CatSel::Cont: return t(QStringLiteral("empty.continue"));
    case CatSel::Favs: return t(QStringLiteral("empty.favs"));
    case CatSel::All:
    case CatSel::Cat: break;
    }
    return t(QStringLiteral("empty.category"));
}

QString SectionScreenState::sortTitle() const
{
    return m_model ? SectionModel::sortTitle(m_section, m_model->sort(), m_lang) : QString();
}

void SectionScreenState::reloadMenus()
{
    m_rows.reload();
    m_menu.reload();
}

QVariantList SectionScreenState::sortMenu() const
{
    QVariantList out;
    if (!m_model)
        return out;
    for (SortMode mode : sortOptions(m_section)) {
        QString title = SectionModel::sortTitle(m_section, mode, m_lang);
        if (mode == m_model->sort())
            title = QStringLiteral("\u2713 ") + title;
        out << QVariantMap{{"mode", sortModeName(mode)}, {"title", title}};
    }
    return out;
}
