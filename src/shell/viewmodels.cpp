#include "viewmodels.h"

#include "approot.h"
#include "playercontroller.h"
#include "playerviewmodel.h"
#include "playitems.h"
#include "xtreamclient.h"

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

QVariant ViewModels::firstItem(const QString &section) const
{
    const std::optional<Session> &session = m_root.app().session();
    const std::optional<Section> which = sectionFromName(section);
    const SectionCatalog *catalog = which ? m_root.content().catalog(*which) : nullptr;
    if (!session || !catalog)
        return {};
    const XtreamClient client{session->server, session->creds, &m_root.xtream()};
    std::optional<PlayItem> item;
    if (*which == Section::Live && !catalog->live.isEmpty())
        item = PlayItems::live(client, catalog->live.first(), catalog->live, m_root.lang().t(QStringLiteral("pl.channel")));
    else if (*which == Section::Movies && !catalog->movies.isEmpty())
        item = PlayItems::movie(client, catalog->movies.first());
    return item ? QVariant::fromValue(*item) : QVariant();
}
