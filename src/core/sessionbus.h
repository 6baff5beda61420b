#pragma once

// The session's D-Bus: named by DBUS_SESSION_BUS_ADDRESS, or at its usual place
// in the runtime folder ($XDG_RUNTIME_DIR/bus). The address "disabled:" names none.
bool sessionBusAvailable();

// Without a session bus every D-Bus client in the process (Qt's accessibility
// bridge, the web engine, libsecret) would autolaunch one: a dbus-launch and a
// dbus-daemon that outlive the program and pile up run after run. With none
// there, this names "disabled:" as the address, so their connections fail at
// once instead (passwords then stay in the program's own vault). Call it
// before anything starts a thread or a child, once the runtime folder is
// settled. Returns whether it did.
bool disableBusAutolaunch();
