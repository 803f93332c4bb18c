/*
 * Turns address text into a host name by parsing the dotted text, asking a reverse lookup, and
 * mapping a missing or empty name to the no-name text.
 */
#include "discovery/lookuphostname.h"

#include "model/address.h"
#include "net/resolver.h"

QString lookupHostName(const QString &addressText)
{
    return lookupHostName(addressText, [](quint32 address) { return Resolver::nameOf(address); });
}

QString lookupHostName(const QString &addressText, const std::function<std::optional<QString>(quint32)> &nameOf)
{
    const std::optional<quint32> address = parseDottedAddress(addressText);
    if (!address)
        return QString();
    // A null function counts as no name, not as a failure.
    const std::optional<QString> name = nameOf ? nameOf(*address) : std::nullopt;
    return name && !name->isEmpty() ? *name : NoHostNameText;
}
