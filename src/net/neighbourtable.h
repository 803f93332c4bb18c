#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The kernel's IPv4 neighbour table (the ARP cache), as /proc/net/arp lists it:
//
//   IP address       HW type     Flags       HW address            Mask     Device
//   10.213.0.11      0x1         0x2         02:00:0a:d5:00:0b     *        eth0
//
// A neighbour's hardware address is only there once the kernel has resolved it,
// so a lookup first makes the kernel resolve it by sending the address one UDP
// datagram, then reads the table.

struct NeighbourEntry {
    quint32 address = 0;        // IPv4, host order
    int hardwareType = 0;       // ARPHRD_*: 1 is Ethernet
    int flags = 0;              // ATF_*: ATF_COM (0x2) once resolved; 0x0 while pending or after a failure
    QByteArray hardwareAddress; // the bytes of the "HW address" column
    QString device;

    static constexpr int CompleteFlag = 0x02;  // ATF_COM
    static constexpr int PublishedFlag = 0x08; // ATF_PUBL: a proxy entry this computer answers for

    // A resolved entry for a neighbour with a 6-byte (Ethernet) address.
    bool isResolved() const;
};

// The rows of a /proc/net/arp text. The title line and any line that does not
// hold six columns with a dotted address and hexadecimal type and flags are skipped.
QList<NeighbourEntry> parseNeighbourTable(QByteArrayView text);

// The 6 bytes of the hardware address the table holds for `address`: the resolved
// entry on `device` when there is one, otherwise the first resolved entry on any
// device. Empty when the address has no resolved entry.
QByteArray findHardwareAddress(const QList<NeighbourEntry> &entries, quint32 address,
                               const QString &device = QString());

// An IPv4 subnet this computer is on: one address of an interface that is up.
struct LocalLink {
    QString device;
    quint32 address = 0; // host order
    quint32 netmask = 0; // host order
    // False where the kernel resolves no neighbours: loopback, point-to-point
    // links and interfaces without a hardware address (tun).
    bool resolvesNeighbours = true;
};

// The IPv4 links of the interfaces that are up.
QList<LocalLink> localLinks();
// The link whose subnet holds `address`, the most specific one when several do.
std::optional<LocalLink> linkFor(quint32 address, const QList<LocalLink> &links);

struct NeighbourLookupResult {
    QByteArray hardwareAddress; // 6 bytes; empty when the neighbour was not found
    bool probeSent = false;     // the one datagram went out
    QString device;             // the link the address is on; empty when on none
    QString errorText;          // why nothing was sent, when nothing was
};

// Looks one IPv4 neighbour up. Only an address on a subnet of this computer's
// own interfaces is asked: anything else has no entry in the table, and is sent
// nothing. For an address on such a subnet exactly one UDP datagram goes to that
// address (discard port 9 unless set otherwise) and to no other, then the table is
// read until the entry is resolved or the wait is over; a link that resolves no
// neighbours is read once. An address of this computer is never in its own
// table: the caller answers for those without asking. Blocks for up to the wait:
// call it on a worker thread.
// Reentrant: concurrent lookups share nothing.
class NeighbourLookup
{
public:
    static constexpr quint16 DiscardPort = 9;
    // The kernel gives up on an unanswered neighbour after 3 probes 1 s apart.
    static constexpr int DefaultWaitMs = 3000;
    static constexpr int PollIntervalMs = 25;

    void setProbePort(quint16 port) { m_port = port; }
    quint16 probePort() const { return m_port; }
    void setWaitTime(int ms) { m_waitMs = qMax(0, ms); }
    int waitTime() const { return m_waitMs; }

    NeighbourLookupResult lookup(quint32 address) const;
    // The same over the given links instead of this computer's (for tests).
    NeighbourLookupResult lookup(quint32 address, const QList<LocalLink> &links) const;

private:
    quint16 m_port = DiscardPort;
    int m_waitMs = DefaultWaitMs;
};

// The current /proc/net/arp, parsed; empty when it cannot be read.
QList<NeighbourEntry> readNeighbourTable();
