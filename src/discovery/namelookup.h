#pragma once

#include "discovery/lookupprobes.h"
#include "discovery/resultmailbox.h"

#include <QThread>

#include <array>
#include <memory>

// The two lookups of a machine's properties window, as worker cores: "Obtain IP"
// (MiHiloDNS) finds the address of a name, "Resolve DNS" (MiResolverDNS) the name
// of an address; both read the MAC address of what answered. They take the node
// index, the node's serial, the window's run generation and copies of the texts,
// read no widget and touch no node: the result goes back by value through a
// mailbox, and the window applies it on the user-interface thread (the manufacturer
// is looked up there, from the MAC text, in the read-only prefix list).

inline const QString NotAvailableText = QStringLiteral("Not available.");
inline const QString NoSuchAddressText = QStringLiteral("---");

struct ObtainIpJob {
    int node = -1;
    quint64 serial = 0;
    quint64 generation = 0;
    QString dnsText;              // the DNS box: a name, or a dotted address read as decimal
    int timeoutMs = 5000;         // the node's time-out
    int bufferSize = 8192;        // the node's buffer size
};

struct ObtainIpOutcome {
    ObtainIpJob job;
    // An echo reply came from the address the text stands for.
    bool found = false;
    // found: the address padded ("010.213.000.011"), its four parts for the octet
    // boxes, and its MAC text (or "No MAC."). Otherwise "---" in every box and
    // "Not available." for the MAC.
    QString address;
    std::array<QString, 4> octets;
    QString macAddress;
};
Q_DECLARE_METATYPE(ObtainIpOutcome)

struct ResolveDnsJob {
    int node = -1;
    quint64 serial = 0;
    quint64 generation = 0;
    std::array<QString, 4> octetTexts;   // the four octet boxes as typed
};

struct ResolveDnsOutcome {
    ResolveDnsJob job;
    bool valid = false;     // the boxes hold an address (first three 0..255, fourth 0..254)
    bool answered = false;  // the address gave an echo reply
    // The DNS box: the host name, "-Sin DNS-" (answered, no name), "-Does not exist-"
    // (silent, no name), or "No resuelve DNS." for boxes that are no address.
    QString name;
    std::array<QString, 4> octets;  // each box trimmed and padded to three digits (valid only)
    QString address;                // plain dotted (valid only)
    QString macAddress;             // the MAC text when answered, else "Not available."
};
Q_DECLARE_METATYPE(ResolveDnsOutcome)

// "Obtain IP": wait 5 ms, find the address of the DNS box's text (a dotted address
// is read as decimal and never resolved; other digits and dots are no address),
// ping it once (payload "dns", sequence number index + 1, the node's time-out);
// only an echo reply from that address counts, and its MAC is read.
class MiHiloDNS : public QThread
{
    Q_OBJECT

public:
    MiHiloDNS(const ObtainIpJob &job, LookupProbes probes, std::shared_ptr<ResultMailbox<ObtainIpOutcome>> mailbox);
    // The lookup itself, on the calling thread (the worker's body).
    static ObtainIpOutcome obtain(const ObtainIpJob &job, const LookupProbes &probes, int startDelayMs = 5);

protected:
    void run() override;

private:
    const ObtainIpJob m_job;
    const LookupProbes m_probes;
    const std::shared_ptr<ResultMailbox<ObtainIpOutcome>> m_mailbox;
};

// "Resolve DNS": wait 10 ms, check the octet boxes, ping the address once (payload
// "sss", sequence number 1, 5000 ms), read the MAC of an echo reply, and look the
// name up.
class MiResolverDNS : public QThread
{
    Q_OBJECT

public:
    MiResolverDNS(const ResolveDnsJob &job, LookupProbes probes,
                  std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> mailbox);
    static ResolveDnsOutcome resolve(const ResolveDnsJob &job, const LookupProbes &probes, int startDelayMs = 10);

protected:
    void run() override;

private:
    const ResolveDnsJob m_job;
    const LookupProbes m_probes;
    const std::shared_ptr<ResultMailbox<ResolveDnsOutcome>> m_mailbox;
};
