#include "viewmodels.h"

#include "approot.h"
#include "promolistmodel.h"
#include "postergridmodel.h"
#include "sectionmodel.h"

#include <QQmlEngine>

ViewModels::ViewModels(AppRoot &root, QObject *parent) : QObject(parent), m_root(root) {}

QObject *ViewModels::toQml(QObject *viewModel)
{
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
    return viewModel;
}

QObject *ViewModels::makePromos()
{
    return toQml(new PromoListModel(&m_root.remote(), m_root.options().clock));
}

QObject *ViewModels::makeSectionModel(const QString &section)
{
    const Section s = sectionFromName(section).value_or(Section::Movies);
    return toQml(new SectionModel(s, {&m_root.content(), &m_root.library(), &m_root.prefs(), &m_root.lang(),
                                      &m_sectionIndexes}));
}

QObject *ViewModels::makePosterGridModel(QObject *sectionModel)
{
    return toQml(new PosterGridModel(qobject_cast<SectionModel *>(sectionModel), &m_root.library()));
}
