/*
 * Builds the real probes the lookups use, and converts between typed text and host-order
 * addresses; each probe is a plain function, so tests can replace any of them.
 */
#include "discovery/lookupprobes.h"

#include "discovery/maclookup.h"
#include "model/address.h"
#include "net/resolver.h"

IcmpEchoResult echoWithIcmp(const EchoRequest &request)
{
    // A fresh client is made for each request, so workers never share a client.
    IcmpEchoClient client;
    client.setHost(request.address);
    client.setPayload(request.payload);
    client.setReceiveTimeout(request.timeoutMs);
    client.setReceiveBufferSize(request.bufferSize);
    client.setSequenceId(request.sequence);
    client.setTtl(request.ttl);
    return client.ping();
}

LookupProbes LookupProbes::system()
{
    LookupProbes probes;
    probes.ping = echoWithIcmp;
    probes.nameOf = [](quint32 address) { return Resolver::nameOf(address); };
    probes.addressOf = [](const QString &name) { return Resolver::addressOf(name); };
    probes.macOf = [](const QString &address) { return getMacAddress(address); };
    return probes;
}

QString plainAddress(quint32 address)
{
    // Shifts each byte out from the top: 0x0AD5000B gives 10.213.0.11.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

std::optional<quint32> typedAddress(const QString &text,
                                    const std::function<std::optional<quint32>(const QString &)> &addressOf)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (const std::optional<quint32> dotted = parseDottedAddress(t))
        return dotted;
    bool numeric = true;
    for (QChar c : t)
        if (c != u'.' && (c < u'0' || c > u'9'))
            numeric = false;
    if (numeric)
        return std::nullopt;
    return addressOf ? addressOf(t) : std::nullopt;
}
