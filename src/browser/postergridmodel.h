#pragma once

#include "section.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <vector>

class Library;
class SectionModel;

// The columns of a grid: as many columns at least `min` wide, `spacing`
// apart, as fit `width` (at least one); each then as wide as the space
// allows, but no wider than `max`.
struct GridColumns
{
    int count = 1;
    double width = 0;
};
GridColumns gridColumns(double width, double min, double max, double spacing);

// True when a grid area is short and wide: less than 420 high and less high than wide.
bool gridIsCompact(double width, double height);

// The poster cells of a Movies or Series section model for the grid: roles
// id, title, image, fav and progress (the watched fraction 0…1, or -1 for no
// bar). Builds at most `limit` leading cells: 240 at first, 240 more each time
// a cell within 60 of the end is shown while more items wait; back to 240
// whenever the result's first id or its count changes. A change of the
// favourites or of progress reports only the cells whose star or bar changed.
class PosterGridModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int limit READ limit NOTIFY limitChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, ImageRole, FavRole, ProgressRole };
    static constexpr int Page = 240;
    static constexpr int Lead = 60;

    PosterGridModel(SectionModel *section, Library *library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int limit() const { return m_limit; }
    int total() const;
    // A cell came on screen: grows `limit` when it is near the end of what is built.
    Q_INVOKABLE void reached(int row);

    // For QML: the pure layout helpers above.
    Q_INVOKABLE QVariantMap columns(double width, double min, double max, double spacing) const;
    Q_INVOKABLE bool compact(double width, double height) const { return gridIsCompact(width, height); }

    // The bar of a stored fraction: none (-1) when not finite, else clamped to 0…1.
    static double barFraction(double stored);

signals:
    void limitChanged();
    void totalChanged();

private:
    void onResults();
    void onLibrary();
    void refreshMarks(bool report);
    bool favAt(int row) const;
    double progressAt(int row) const;

    QPointer<SectionModel> m_section;
    Library *m_library;
    Section m_kind = Section::Movies;
    int m_limit = Page;
    int m_rows = 0;       // cells built: min(limit, total)
    qint64 m_firstId = -1; // first id of the last result; -1 for none
    int m_lastTotal = 0;
    QSet<qint64> m_favIds;
    QHash<qint64, double> m_progress;
    // What the built cells last showed, to report only real changes.
    std::vector<char> m_shownFav;
    std::vector<double> m_shownProgress;
};
