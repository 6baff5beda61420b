/*
 * Judges from the environment and the usual socket path, without connecting, whether there is a
 * session bus.
 */
#include "sessionbus.h"

#include <QFileInfo>

namespace {
constexpr char NoBus[] = "disabled:";
} // namespace

bool sessionBusAvailable()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != NoBus;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

bool disableBusAutolaunch()
{
    // An address already set is left as it is, even "disabled:".
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || sessionBusAvailable())
        return false;
    return qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
}
