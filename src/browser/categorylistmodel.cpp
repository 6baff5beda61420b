/*
 * Presents two lists as one: the fixed rows first, then the catalog's categories. reload() takes
 * both from the section model within one reset, and the other methods translate between row
 * numbers and selection texts. A category's row is its index plus the number of fixed rows, the
 * divider included.
 */
#include "categorylistmodel.h"

#include "sectionmodel.h"

CategoryListModel::CategoryListModel(Section section, SectionModel *model, Style style, QObject *parent)
    : QAbstractListModel(parent), m_section(section), m_model(model), m_style(std::move(style))
{
    reload();
}

// The constructor calls this once. The class connects to no signal of the section model, so the
// rows stay as they are until the next call. If the section model is gone, the list becomes empty.
void CategoryListModel::reload()
{
    const int before = rowCount();
    beginResetModel();
    m_fixed.clear();
    m_categories.clear();
    if (m_model) {
        for (const char *sel : {"all", "favs", "cont"}) {
            const QString s = QString::fromLatin1(sel);
            if (m_section == Section::Live && s == QLatin1String("cont"))
                continue;
            const char *icon = s == QLatin1String("all")    ? "square.grid.2x2"
                               : s == QLatin1String("favs") ? "star.fill"
                                                            : "clock.arrow.circlepath";
            m_fixed.append({s, m_model->titleFor(s), QString::fromLatin1(icon)});
        }
        if (m_style.divider)
            m_fixed.append(Fixed{});
        // Copying a QList shares its data until one side changes, so this stays cheap for a huge
        // catalog.
        m_categories = m_model->catalog().categories;
    }
    endResetModel();
    if (rowCount() != before)
        emit countChanged();
}

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fixed.size() + m_categories.size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (row < m_fixed.size()) {
        const Fixed &f = m_fixed[row];
        switch (role) {
        case SelRole: return f.sel;
        case Qt::DisplayRole:
        case TitleRole: return f.title;
        case IconRole: return f.icon;
        case DividerRole: return f.sel.isEmpty();
        }
        return {};
    }
    // With three fixed rows and a divider, row 4 is category 0.
    const Category &c = m_categories[row - m_fixed.size()];
    switch (role) {
    case SelRole: return QStringLiteral("c:") + c.id;
    case Qt::DisplayRole:
    case TitleRole: return c.name;
    case IconRole: return m_style.categoryIcon;
    case DividerRole: return false;
    }
    return {};
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{SelRole, "sel"}, {TitleRole, "title"}, {IconRole, "icon"}, {DividerRole, "divider"}};
}

int CategoryListModel::rowOf(const QString &sel) const
{
    // The divider's sel is empty too, so without this test an empty selection would find the
    // divider's row.
    if (sel.isEmpty())
        return -1;
    for (int i = 0; i < m_fixed.size(); ++i)
        if (m_fixed[i].sel == sel)
            return i;
    if (!sel.startsWith(QLatin1String("c:")))
        return -1;
    // A view past the prefix avoids copying the text: "c:12" looks for the id "12". The search is
    // linear, and the first of several equal ids wins.
    const QStringView id = QStringView(sel).mid(2);
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].id == id)
            return int(m_fixed.size()) + i;
    return -1;
}

QString CategoryListModel::selAt(int row) const
{
    // A row out of range gives an invalid index, for which data() returns an empty variant, so the
    // result is an empty string, as it is for the divider.
    return data(index(row, 0), SelRole).toString();
}
