/*
 * Builds the objects behind the screens for QML out of the services of one AppRoot. What a factory
 * method makes is new at each call and leaves through ownedBy or toQml, which settle who deletes
 * it. A section's screens start from makeSectionModel: QML hands its result back to the grid,
 * screen, detail and live-list methods, which cast it to SectionModel. The section models share
 * one set of indexes, tied to the content store from the start.
 */
#include "viewmodels.h"

#include "accountoverlaysmodel.h"
#include "accountsmodel.h"
#include "approot.h"
#include "contentstore.h"
#include "enteringmodel.h"
#include "homemodel.h"
#include "introscript.h"
#include "livelistmodel.h"
#include "loginmodel.h"
#include "messagesui.h"
#include "moviedetailmodel.h"
#include "playercontroller.h"
#include "playerviewmodel.h"
#include "postergridmodel.h"
#include "promolistmodel.h"
#include "scheduler.h"
#include "sectionmodel.h"
#include "sectionscreenstate.h"
#include "seriesdetailmodel.h"
#include "speedtestmodel.h"

#include <QQmlEngine>

ViewModels::ViewModels(AppRoot &root, QObject *parent) : QObject(parent), m_root(root)
{
    // Reads the content store at once, so the root must have built it before it makes this object.
    m_sectionIndexes.follow(&m_root.content());
}

// For objects without a parent: the QML engine's garbage collector deletes them once no script or
// binding refers to them.
QObject *ViewModels::toQml(QObject *viewModel)
{
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
    return viewModel;
}

// With an owner the object lives exactly as long as that owner at most, and the explicit C++
// ownership keeps the garbage collector off it. Without one it falls back to toQml.
QObject *ViewModels::ownedBy(QObject *viewModel, QObject *owner)
{
    if (!owner)
        return toQml(viewModel);
    viewModel->setParent(owner);
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    return viewModel;
}

QObject *ViewModels::makeLogin(QObject *owner)
{
    return ownedBy(new LoginModel(m_root.app(), m_root.accounts(), m_root.lang()), owner);
}

QObject *ViewModels::makeAccounts(QObject *owner)
{
    return ownedBy(new AccountsModel(m_root.app(), m_root.accounts(), m_root.lang(), *m_root.options().clock),
                 owner);
}

// The account is read from the route at this call, so the route must already be the one that
// carries it.
QObject *ViewModels::makeEntering(QObject *owner)
{
    return ownedBy(new EnteringModel(m_root.app(), m_root.lang(), m_root.app().route().account), owner);
}

QObject *ViewModels::makeIntro(QObject *owner)
{
    auto *script = new IntroScript(*m_root.options().clock, m_root.scheduler());
    // The app state acts on the first end only, and never while the program closes.
    connect(script, &IntroScript::finished, &m_root.app(), &AppState::afterIntro);
    return ownedBy(script, owner);
}

QObject *ViewModels::makeHome(QObject *owner)
{
    return ownedBy(new HomeModel(m_root.app(), m_root.content(), m_root.lang(), m_root.remote(), m_root.prefs(),
                               *m_root.options().clock),
                 owner);
}

QObject *ViewModels::makePromos()
{
    return toQml(new PromoListModel(&m_root.remote(), m_root.options().clock));
}

QObject *ViewModels::makeSectionModel(const QString &section)
{
    // An unknown section name opens Movies rather than failing.
    const Section s = sectionFromName(section).value_or(Section::Movies);
    return toQml(new SectionModel(s, {&m_root.content(), &m_root.library(), &m_root.prefs(), &m_root.lang(),
                                      &m_sectionIndexes}));
}

QObject *ViewModels::makePosterGridModel(QObject *sectionModel)
{
    return toQml(new PosterGridModel(qobject_cast<SectionModel *>(sectionModel), &m_root.library()));
}

QObject *ViewModels::makeMessagesUI(const QString &kind)
{
    // Only the exact word "before" selects Before; any other text, the empty one included, gives
    // After.
    const auto k = kind == QLatin1String("before") ? MessagesUI::Kind::Before : MessagesUI::Kind::After;
    return toQml(new MessagesUI(m_root.app(), m_root.remote(), m_root.lang(), k));
}

QObject *ViewModels::makeAccountOverlays(QObject *owner)
{
    return ownedBy(new AccountOverlaysModel(m_root.app(), m_root.lang(), m_root.clock(), m_root.links()), owner);
}

QObject *ViewModels::makeSpeedTest(QObject *owner)
{
    return ownedBy(new SpeedTestModel(m_root.options().app.speedTestURL), owner);
}

QObject *ViewModels::makeWhatsAppLinks()
{
    return toQml(new WhatsAppLinks(m_root.app(), m_root.links()));
}

QObject *ViewModels::makeSectionScreen(QObject *sectionModel)
{
    auto *model = qobject_cast<SectionModel *>(sectionModel);
    // A null or foreign object ends here, before section() is called on it; QML then gets null.
    if (!model)
        return nullptr;
    return toQml(new SectionScreenState(model->section(), model, &m_root.lang(), m_root.options().clock));
}

QObject *ViewModels::makeMovieDetail(QObject *sectionModel, qint64 id)
{
    auto *model = qobject_cast<SectionModel *>(sectionModel);
    // The section is checked before movieAt is used, so a series or live model yields null.
    if (!model || model->section() != Section::Movies)
        return nullptr;
    // A linear search that stops at the first match: with ids 5, 9, 9 in the rows, asking for 9
    // takes row 1.
    for (int r = 0; r < model->count(); ++r) {
        if (model->movieAt(r).id == id)
            return toQml(new MovieDetailModel(
                model->movieAt(r), {&m_root.app(), &m_root.xtream(), &m_root.library(), &m_root.lang()}));
    }
    // The id is not among the model's present rows.
    return nullptr;
}

QObject *ViewModels::makeSeriesDetail(QObject *sectionModel, qint64 id)
{
    auto *model = qobject_cast<SectionModel *>(sectionModel);
    if (!model || model->section() != Section::Series)
        return nullptr;
    // Same search as makeMovieDetail, over the series rows.
    for (int r = 0; r < model->count(); ++r) {
        if (model->seriesAt(r).id == id)
            return toQml(new SeriesDetailModel(
                model->seriesAt(r), {&m_root.app(), &m_root.xtream(), &m_root.library(), &m_root.lang()}));
    }
    return nullptr;
}

QObject *ViewModels::makeLiveList(QObject *sectionModel)
{
    auto *model = qobject_cast<SectionModel *>(sectionModel);
    if (!model)
        return nullptr;
    return toQml(new LiveListModel({model, &m_root.app(), &m_root.xtream(), &m_root.library(), &m_root.lang()}));
}

// A variant that holds no PlayItem, and cannot be converted to one, gives a default-constructed
// item, not an error.
QObject *ViewModels::makePlayer(const QVariant &item, int engine, QObject *owner)
{
    return ownedBy(new PlayerViewModel(m_root.playback(), m_root.app(), m_root.xtream(), m_root.lang(),
                                       item.value<PlayItem>(), engineFromRaw(engine)),
                   owner);
}

// Hands out the bare controller, without the view model that makePlayer builds, and leaves the
// engine at Auto instead of taking it from the caller.
QObject *ViewModels::makeInlineController(const QVariant &item, QObject *owner)
{
    return ownedBy(new PlayerController(m_root.playback(), item.value<PlayItem>(), PlayerEngine::Auto), owner);
}
