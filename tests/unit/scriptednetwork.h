#pragma once

#include "discovery/lookupprobes.h"
#include "model/address.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QSet>

#include <functional>

// A network made of a script, for the discovery workers: answers echo requests
// by address and time to live, names addresses and resolves names, and records
// every request, so that a test sends nothing and sees everything asked.
struct ScriptedNetwork {
    struct Hop {
        QString address;
        IcmpEchoKind kind;
    };
    // The route to every destination: routers[i] answers a time to live of i + 1;
    // a request with a time to live of 0 (the system's default) or past the routers
    // reaches its target.
    QList<Hop> routers;
    // Addresses that answer an echo request that reaches them.
    QSet<QString> answering;
    QHash<quint32, QString> names;          // reverse names
    QHash<QString, quint32> addresses;      // forward names
    QHash<QString, QString> macs;           // plain address -> MAC text
    int roundTripMs = 3;
    // Called at the start of a request, with its index (0 for the first): a test may block there.
    std::function<void(int)> onRequest;

    mutable QMutex mutex;
    mutable QList<EchoRequest> requests;
    mutable QList<QString> resolvedNames;
    mutable QList<quint32> reverseLookups;
    mutable QList<QString> macLookups;

    IcmpEchoResult ping(const EchoRequest &request) const
    {
        int index;
        {
            QMutexLocker lock(&mutex);
            index = int(requests.size());
            requests.append(request);
        }
        if (onRequest)
            onRequest(index);
        IcmpEchoResult result;
        result.kind = IcmpEchoKind::TimedOut;
        result.sequenceId = request.sequence;
        // A time to live of 0 keeps the system's default: the request reaches its target.
        const int hops = routers.size();
        if (request.ttl > 0 && request.ttl <= hops) {
            const Hop &hop = routers.at(request.ttl - 1);
            result.kind = hop.kind;
            result.fromAddress = hop.address;
        } else if (answering.contains(request.address)) {
            result.kind = IcmpEchoKind::EchoReply;
            result.fromAddress = request.address;
        }
        if (result.kind != IcmpEchoKind::TimedOut)
            result.roundTripMs = roundTripMs;
        return result;
    }

    LookupProbes probes() const
    {
        LookupProbes p;
        p.ping = [this](const EchoRequest &r) { return ping(r); };
        p.nameOf = [this](quint32 a) -> std::optional<QString> {
            QMutexLocker lock(&mutex);
            reverseLookups.append(a);
            if (names.contains(a))
                return names.value(a);
            return std::nullopt;
        };
        p.addressOf = [this](const QString &n) -> std::optional<quint32> {
            QMutexLocker lock(&mutex);
            resolvedNames.append(n);
            if (addresses.contains(n))
                return addresses.value(n);
            return std::nullopt;
        };
        p.macOf = [this](const QString &a) {
            QMutexLocker lock(&mutex);
            macLookups.append(a);
            return macs.value(a, QStringLiteral("No MAC."));
        };
        return p;
    }

    QList<int> ttls() const
    {
        QMutexLocker lock(&mutex);
        QList<int> t;
        for (const EchoRequest &r : requests)
            t << r.ttl;
        return t;
    }
    qsizetype requestCount() const
    {
        QMutexLocker lock(&mutex);
        return requests.size();
    }
};
