/*
 * Works out what a section's tile shows. One tileState() derives the values from a catalog, a busy
 * flag and a progress figure; the other reads these from the store and adds the failed flag.
 * SectionTileState offers the result to QML: a changed input or a signal from the store or the
 * language object leads to refresh(), which computes the whole state anew.
 */
#include "tilestate.h"

#include "contentstore.h"
#include "dates.h"
#include "lang.h"
#include "sectioncatalog.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

QString groupedCount(qlonglong n, const QLocale &locale)
{
    const QString grouped = locale.toString(n);
    const QString sep = locale.groupSeparator();
    if (sep.isEmpty() || !grouped.contains(sep))
        return grouped; // too short to group in this locale, or a locale without grouping
    QLocale plain = locale;
    // Drops the separators but keeps the locale's digits and its other number options.
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = plain.toString(n);
    // Digits are one UTF-16 unit in the locales that group; the sign stays in front.
    qsizetype start = 0;
    while (start < text.size() && !text.at(start).isDigit())
        ++start;
    // Going from the right keeps the positions still to come valid. 1000001 gets separators at 4
    // and then at 1. Stopping at the first digit keeps -100000 from turning into "-.100.000".
    for (qsizetype at = text.size() - 3; at > start; at -= 3)
        text.insert(at, sep);
    return text;
}

TileState tileState(bool busy, const SectionCatalog *catalog, double progress, const QDateTime &now, bool english)
{
    TileState s;
    s.busy = busy;
    s.has = catalog != nullptr;
    s.ready = s.has && !s.busy;
    // The finite test comes first because std::clamp would let a NaN through, and converting that
    // to an int for percent is undefined.
    if (s.busy)
        s.fill = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    else
        s.fill = s.has ? 1.0 : 0.0;
    // A hair of tolerance so 0.29 reads 29 and not 28 (0.29 × 100 = 28.999…).
    s.percent = int(std::floor(s.fill * 100.0 + 1e-9));
    if (catalog && catalog->itemCount() > 0)
        s.countText = groupedCount(qlonglong(catalog->itemCount()), QLocale::system());
    if (catalog && !s.busy && catalog->updated && catalog->updated->isValid() && now.isValid()) {
        s.ageText = agoText(*catalog->updated, now, english);
        // Exactly 172800 seconds is not yet old, 172801 is. A catalog dated after now gives a
        // negative figure and so is not old.
        s.ageGold = catalog->updated->secsTo(now) > TileState::OldAfterSecs;
    }
    return s;
}

TileState tileState(const ContentStore &store, Section section, const QDateTime &now, bool english)
{
    TileState s = tileState(store.busy().contains(section), store.catalog(section), store.progress(section), now, english);
    // A section that is downloading again does not show as failed, even if the store still lists
    // it so.
    s.failed = !s.busy && store.failed().contains(section);
    return s;
}

QObject *SectionTileState::content() const
{
    return m_content.data();
}

void SectionTileState::setContent(QObject *content)
{
    // An object of another type casts to null and so clears the store, just as passing null does.
    auto *store = qobject_cast<ContentStore *>(content);
    if (store == m_content)
        return;
    m_content = store;
    connectInputs();
}

QObject *SectionTileState::lang() const
{
    return m_lang.data();
}

void SectionTileState::setLang(QObject *lang)
{
    auto *l = qobject_cast<Lang *>(lang);
    if (l == m_lang)
        return;
    m_lang = l;
    connectInputs();
}

void SectionTileState::setSection(const QString &section)
{
    if (section == m_section)
        return;
    m_section = section;
    emit inputsChanged();
    refresh();
}

void SectionTileState::connectInputs()
{
    // Both setters come through here, so without this step setting the language would connect the
    // store a second time, and a replaced store would still trigger refreshes.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_content) {
        for (auto signal : {&ContentStore::catalogsChanged, &ContentStore::progressChanged, &ContentStore::busyChanged,
                            &ContentStore::failedChanged})
            m_connections << connect(m_content.data(), signal, this, &SectionTileState::refresh);
    }
    if (m_lang)
        m_connections << connect(m_lang.data(), &Lang::codeChanged, this, &SectionTileState::refresh);
    emit inputsChanged();
    refresh();
}

// Without a store or a known section name the state falls back to the defaults. changed() is
// emitted even when the new state equals the old one.
void SectionTileState::refresh()
{
    const auto section = sectionFromName(m_section);
    TileState next;
    if (m_content && section) {
        // With no language object the system clock gives the time and the age is worded as for a
        // language other than English.
        const Clock *clock = m_lang ? m_lang->clock() : Clock::system();
        next = tileState(*m_content, *section, clock->now(), m_lang ? m_lang->english() : false);
    }
    m_state = next;
    emit changed();
}
