#include "shell/systemhooks.h"

#include "discovery/maclookup.h"
#include "engine/connectionwatchdog.h"
#include "net/localhost.h"

SystemHooks &systemHooks()
{
    static SystemHooks hooks{&currentLocalIdentity, &localMacAddress, &ConnectionWatchdog::systemConnected};
    return hooks;
}
