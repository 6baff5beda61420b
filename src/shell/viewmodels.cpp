#include "viewmodels.h"

#include "approot.h"
#include "playercontroller.h"
#include "playerviewmodel.h"

#include <QQmlEngine>

ViewModels::ViewModels(AppRoot &root, QObject *parent) : QObject(parent), m_root(root) {}

QObject *ViewModels::toQml(QObject *viewModel)
{
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
    return viewModel;
}

QObject *ViewModels::makePlayer(const QVariant &item, int engine)
{
    return toQml(new PlayerViewModel(m_root.playback(), m_root.app(), m_root.xtream(), m_root.lang(),
                                     item.value<PlayItem>(), engineFromRaw(engine)));
}

QObject *ViewModels::makeInlineController(const QVariant &item)
{
    return toQml(new PlayerController(m_root.playback(), item.value<PlayItem>(), PlayerEngine::Auto));
}
