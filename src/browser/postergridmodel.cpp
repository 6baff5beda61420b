/*
 * Feeds a poster grid from a section model, exposing a growing number of leading rows rather than
 * the whole result. onResults() decides between a full reset and a refresh in place, and reached()
 * adds a page as the view nears the end. Favourites and progress are copied from the library into
 * sets keyed by id, and refreshMarks() compares what the rows showed before with what they show
 * now. Each path that changes the row count ends in refreshMarks(), which keeps the remembered
 * marks as long as the rows.
 */
#include "postergridmodel.h"

#include "library.h"
#include "sectionmodel.h"

#include <cmath>

// Width 1000, min 150, max 200 and spacing 10 give floor(1010 / 160) = 6 columns, each (1000 - 50)
// / 6 = 158.3 wide.
GridColumns gridColumns(double width, double min, double max, double spacing)
{
    GridColumns c;
    // Converting a non-finite quotient to int is undefined, so such input gets the default of one
    // column of width 0.
    if (!std::isfinite(width) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(spacing)
        || width <= 0 || min <= 0)
        return c;
    spacing = qMax(0.0, spacing);
    max = qMax(min, max);
    // n columns need n * min + (n - 1) * spacing; adding one spacing to both sides turns the fit
    // into a plain division.
    c.count = qMax(1, int(std::floor((width + spacing) / (min + spacing))));
    // When not even one column of min fits, the single column shrinks: width 100 with min 150
    // gives 100.
    c.width = qMin(max, (width - (c.count - 1) * spacing) / c.count);
    c.width = qMax(0.0, c.width);
    return c;
}

bool gridIsCompact(double width, double height)
{
    return height < 420 && height < width;
}

double PosterGridModel::barFraction(double stored)
{
    // NaN has no order, so clamping could not handle it; -1 is also what progressAt() returns for
    // an id without progress.
    if (!std::isfinite(stored))
        return -1;
    return qBound(0.0, stored, 1.0);
}

PosterGridModel::PosterGridModel(SectionModel *section, Library *library, QObject *parent)
    : QAbstractListModel(parent), m_section(section), m_library(library)
{
    if (m_section) {
        m_kind = m_section->section();
        connect(m_section, &SectionModel::resultsChanged, this, &PosterGridModel::onResults);
    }
    if (m_library) {
        connect(m_library, &Library::favsChanged, this, &PosterGridModel::onLibrary);
        connect(m_library, &Library::progressChanged, this, &PosterGridModel::onLibrary);
        connect(m_library, &Library::attached, this, &PosterGridModel::onLibrary);
    }
    // No rows exist yet, so this fills just the id sets, which must be ready before the reset in
    // onResults() lets views read cells.
    refreshMarks(false);
    onResults();
}

int PosterGridModel::total() const
{
    return m_section ? m_section->count() : 0;
}

int PosterGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QHash<int, QByteArray> PosterGridModel::roleNames() const
{
    return {{IdRole, "posterId"}, {TitleRole, "title"}, {ImageRole, "image"}, {FavRole, "fav"},
            {ProgressRole, "progress"}};
}

QVariant PosterGridModel::data(const QModelIndex &index, int role) const
{
    // The section's count is checked as well as m_rows, because it can shrink before
    // resultsChanged has brought m_rows up to date.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_section
        || index.row() >= m_section->count())
        return {};
    const int row = index.row();
    switch (role) {
    case IdRole: return m_section->idAt(row);
    case Qt::DisplayRole:
    case TitleRole: return m_section->posterAt(row).title;
    case ImageRole: return m_section->posterAt(row).image;
    case FavRole: return favAt(row);
    case ProgressRole: return progressAt(row);
    }
    return {};
}

bool PosterGridModel::favAt(int row) const
{
    return m_favIds.contains(m_section->idAt(row));
}

double PosterGridModel::progressAt(int row) const
{
    const auto it = m_progress.constFind(m_section->idAt(row));
    return it == m_progress.cend() ? -1 : barFraction(*it);
}

void PosterGridModel::onResults()
{
    const int count = total();
    const qint64 first = count > 0 ? m_section->idAt(0) : -1;
    // Compared with the previous result; an empty section at construction equals the initial -1
    // and 0 and causes no reset.
    const bool reset = first != m_firstId || count != m_lastTotal;
    m_firstId = first;
    const bool totalChangedNow = count != m_lastTotal;
    m_lastTotal = count;
    if (reset) {
        beginResetModel();
        m_limit = Page;
        // A result of 1000 starts with 240 rows, one of 100 with all 100.
        m_rows = qMin(m_limit, count);
        endResetModel();
        emit limitChanged();
    } else if (m_rows > 0) {
        // Same first item and count: the cells may still differ in between.
        emit dataChanged(index(0), index(m_rows - 1));
    }
    if (totalChangedNow)
        emit totalChanged();
    // Takes the new rows' marks as the baseline without signals, since the views were just told to
    // read those cells again.
    refreshMarks(false);
}

void PosterGridModel::reached(int row)
{
    const int count = total();
    // With a limit of 240, row 179 does nothing and row 180 raises it to 480, provided more than
    // 240 items exist.
    if (row < m_limit - Lead || m_limit >= count)
        return;
    const int newLimit = m_limit + Page;
    const int newRows = qMin(newLimit, count);
    if (newRows > m_rows) {
        // The last argument is inclusive: growing from 240 to 300 rows announces 240 to 299.
        beginInsertRows({}, m_rows, newRows - 1);
        m_limit = newLimit;
        m_rows = newRows;
        endInsertRows();
    } else {
        m_limit = newLimit;
    }
    emit limitChanged();
    refreshMarks(false);
}

void PosterGridModel::onLibrary()
{
    refreshMarks(true);
}

void PosterGridModel::refreshMarks(bool report)
{
    if (m_library) {
        const QString prefix = sectionName(m_kind) + QLatin1Char(':');
        auto idOf = [&prefix](const QString &key, qint64 &id) {
            if (!key.startsWith(prefix))
                return false;
            bool ok = false;
            id = QStringView(key).mid(prefix.size()).toLongLong(&ok);
            // The number must print back to the same text, so "007" or "+7" is refused and one id
            // has one key.
            return ok && QString::number(id) == QStringView(key).mid(prefix.size());
        };
        m_favIds.clear();
        for (const QString &key : m_library->favs()) {
            qint64 id = 0;
            if (idOf(key, id))
                m_favIds.insert(id);
        }
        m_progress.clear();
        const auto &progress = m_library->progress();
        for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
            qint64 id = 0;
            if (idOf(it.key(), id))
                m_progress.insert(id, it.value());
        }
    }
    std::vector<char> fav(static_cast<size_t>(m_rows));
    std::vector<double> bar(static_cast<size_t>(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        fav[size_t(r)] = favAt(r);
        bar[size_t(r)] = progressAt(r);
    }
    if (report) {
        // Rows without a remembered state have nothing to compare with.
        const int known = int(qMin(m_shownFav.size(), fav.size()));
        for (int r = 0; r < known; ++r) {
            QList<int> roles;
            if (fav[size_t(r)] != m_shownFav[size_t(r)])
                roles << FavRole;
            // Plain inequality works here because barFraction() never yields NaN, which would
            // differ from itself and be reported each time.
            if (bar[size_t(r)] != m_shownProgress[size_t(r)])
                roles << ProgressRole;
            if (!roles.isEmpty())
                emit dataChanged(index(r), index(r), roles);
        }
    }
    // The present marks become the baseline for the next comparison, whether or not changes were
    // reported.
    m_shownFav.swap(fav);
    m_shownProgress.swap(bar);
}

QVariantMap PosterGridModel::columns(double width, double min, double max, double spacing) const
{
    const GridColumns c = gridColumns(width, min, max, spacing);
    return {{"count", c.count}, {"width", c.width}};
}
