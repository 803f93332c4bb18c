#pragma once

#include "model/projectfile.h"

#include <QHostAddress>

// This computer as the local machine shows it: its host name and the first IPv4
// address of an interface that is up and not loopback, preferring the interface
// that holds the default route. (Resolving the host name would give 127.0.1.1
// on most Linux systems.)
LocalIdentity currentLocalIdentity();
QHostAddress firstLocalIPv4();
// The interface that holds the IPv4 default route, from /proc/net/route; empty when none.
QString defaultRouteInterface();
