#include "viewmodels.h"

#include "approot.h"
#include "promolistmodel.h"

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
