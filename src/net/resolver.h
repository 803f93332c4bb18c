#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The system resolver, the one place where names become IPv4 addresses and back.
// Both calls block (they ask the C library, which may ask a DNS server): call
// them from a worker thread, never from the user-interface thread.
//
// Addresses are host-order integers, as parseDottedAddress gives them: a padded
// display text ("192.168.001.010") never reaches the C library, which would read
// a leading zero as octal.
namespace Resolver {

// The host name of an address (reverse lookup); nullopt when it has none or
// the lookup failed. The name comes from outside: callers show it as plain
// text. A name is never empty and holds no line break or control character.
std::optional<QString> nameOf(quint32 address);

// The first IPv4 address of a name (AF_INET lookup); nullopt when the name does
// not resolve. A text that is an address in any numeric form the C library
// accepts ("10.1", "0x0a000001") is not a name: nullopt, so that only
// parseDottedAddress decides what a typed address means.
std::optional<quint32> addressOf(const QString &name);

} // namespace Resolver
