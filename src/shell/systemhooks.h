#pragma once

#include "model/projectfile.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the shell asks of this computer, in one place so that tests can stand in
// for it: this computer as the local machine shows it, and its own MAC address.
struct SystemHooks {
    std::function<LocalIdentity()> localIdentity;
    std::function<QString()> localMac;
    // Whether this computer is connected (the watchdog asks twice a second).
    std::function<bool()> connected;
    // This computer's own IPv4 addresses, the networks "Search of machines in my network" searches.
    std::function<QStringList()> ownAddresses;
};

// The hooks in use; by default currentLocalIdentity(), localMacAddress() and
// localNetworkConnected().
SystemHooks &systemHooks();
