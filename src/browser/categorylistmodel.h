#pragma once

#include "contentrecords.h"
#include "section.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class SectionModel;

// The rows of a section's category picker: the fixed rows (all, favourites,
// continue watching outside Live TV), an optional divider, then one row per
// category of the catalog. A list model, so that a view creates only the rows
// it shows: a catalog may hold hundreds of thousands of categories.
//
// Roles: sel ("all", "favs", "cont", "c:<id>"; empty on the divider), title,
// icon, divider.
class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { SelRole = Qt::UserRole + 1, TitleRole, IconRole, DividerRole };

    struct Style
    {
        bool divider = false;                  // a divider between the fixed rows and the categories
        QString categoryIcon;                  // the symbol of a category row
    };

    CategoryListModel(Section section, SectionModel *model, Style style, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a selection, or -1.
    Q_INVOKABLE int rowOf(const QString &sel) const;
    Q_INVOKABLE QString selAt(int row) const;

    // Reads the fixed rows' titles and the categories anew.
    void reload();

signals:
    void countChanged();

private:
    struct Fixed
    {
        QString sel;
        QString title;
        QString icon;
    };

    Section m_section;
    QPointer<SectionModel> m_model;
    Style m_style;
    QList<Fixed> m_fixed;              // with the divider as an entry of empty sel
    QList<Category> m_categories;      // shares the catalog's list
};
