#pragma once

#include "net/icmpechoclient.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What the trace route and the name lookups send and ask, behind functions:
// the real ones use the echo client, the system resolver and the neighbour
// table; the tests give scripted ones, so that they send nothing.

// One echo request as a worker's own echo client makes it.
struct EchoRequest {
    QString address;          // plain dotted IPv4 ("10.213.0.11"), never a name
    QByteArray payload;
    int timeoutMs = IcmpEchoClient::DefaultReceiveTimeoutMs;
    int bufferSize = IcmpEchoClient::DefaultReceiveBufferSize;
    quint16 sequence = 0;
    int ttl = 0;              // 0 keeps the system's default time to live
};

struct LookupProbes {
    std::function<IcmpEchoResult(const EchoRequest &)> ping;
    // Reverse lookup: the host name of an address, nullopt when it has none.
    std::function<std::optional<QString>(quint32)> nameOf;
    // Forward lookup of a name (never of a numeric text): nullopt when it does not resolve.
    std::function<std::optional<quint32>(const QString &)> addressOf;
    // GetMacAddress: the MAC text of an address, or "No MAC.".
    std::function<QString(const QString &)> macOf;

    // The echo client, the system resolver (net/resolver.h) and the neighbour table.
    static LookupProbes system();
};

// The real echo request: one IcmpEchoClient configured from the request.
IcmpEchoResult echoWithIcmp(const EchoRequest &request);

// The address a typed text stands for: a dotted address read as decimal (padded
// or plain), nullopt for other digits and dots (the C library would read "10.1"
// as 10.0.0.1 and "010.1.1.1" as octal), otherwise the name resolved with
// `addressOf`. Blocks on the resolver for a name.
std::optional<quint32> typedAddress(const QString &text,
                                    const std::function<std::optional<quint32>(const QString &)> &addressOf);

// Host-order address to the plain dotted form ("10.213.0.11").
QString plainAddress(quint32 address);
