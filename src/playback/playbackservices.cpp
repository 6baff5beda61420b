/*
 * Holds the dependencies that players share; without a language callback, track names are Spanish.
 */
#include "playbackservices.h"

PlaybackServices::PlaybackServices(Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
}

bool PlaybackServices::english() const
{
    return m_deps.languageCode && m_deps.languageCode() == QLatin1String("en");
}
