#pragma once

#include "model/projectfile.h"

#include <QHostAddress>

// This computer as the local machine shows it: its host name and the first IPv4
// address of an interface that carries traffic (up, with a carrier, not
// loopback), preferring the interface that holds the default route. (Resolving
// the host name would give 127.0.1.1 on most Linux systems.) Start-up, the
// project reader and the connection watchdog all go by this one rule.
LocalIdentity currentLocalIdentity();
QHostAddress firstLocalIPv4();
// Whether this computer is connected: some interface that carries traffic holds an IPv4 address.
bool localNetworkConnected();
// The interface that holds the IPv4 default route, from /proc/net/route; empty when none.
QString defaultRouteInterface();
// Every IPv4 address of the interfaces that carry traffic (the rule above), in
// interface order with the default route's interface first: this computer's own
// networks, as "Search of machines in my network" searches them.
QList<QHostAddress> localIPv4Addresses();
