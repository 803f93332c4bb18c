#include "shell/systemhooks.h"

#include "discovery/maclookup.h"
#include "net/localhost.h"

SystemHooks &systemHooks()
{
    static SystemHooks hooks{&currentLocalIdentity, &localMacAddress, &localNetworkConnected};
    return hooks;
}
