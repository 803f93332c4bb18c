/*
 * Builds the default hooks once, on the first call, from the local-machine functions; the returned
 * reference lets tests replace any of them.
 */
#include "shell/systemhooks.h"

#include "discovery/maclookup.h"
#include "net/localhost.h"

SystemHooks &systemHooks()
{
    static SystemHooks hooks{&currentLocalIdentity, &localMacAddress, &localNetworkConnected, [] {
                                 QStringList out;
                                 for (const QHostAddress &a : localIPv4Addresses())
                                     out << a.toString();
                                 return out;
                             }};
    return hooks;
}
