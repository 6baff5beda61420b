#include "viewmodels.h"

#include "approot.h"

#include <QQmlEngine>

ViewModels::ViewModels(AppRoot &root, QObject *parent) : QObject(parent), m_root(root) {}

QObject *ViewModels::toQml(QObject *viewModel)
{
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
    return viewModel;
}
