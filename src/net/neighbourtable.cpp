#include "net/neighbourtable.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int EthernetAddressSize = 6;

// "02:00:0a:d5:00:0b" -> its bytes; empty unless every part is two hexadecimal digits.
QByteArray parseHardwareAddress(QByteArrayView text)
{
    QByteArray bytes;
    const QList<QByteArray> parts = text.toByteArray().split(':');
    for (const QByteArray &part : parts) {
        if (part.size() != 2 || !std::isxdigit(uchar(part[0])) || !std::isxdigit(uchar(part[1])))
            return QByteArray();
        bytes.append(char(part.toInt(nullptr, 16)));
    }
    return bytes;
}

std::optional<quint32> parseIPv4(const QByteArray &text)
{
    in_addr a {};
    if (inet_pton(AF_INET, text.constData(), &a) != 1)
        return std::nullopt;
    return ntohl(a.s_addr);
}

std::optional<int> parseHexNumber(const QByteArray &text)
{
    if (!text.startsWith("0x"))
        return std::nullopt;
    bool ok = false;
    const int value = text.mid(2).toInt(&ok, 16);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// One empty UDP datagram to address:port. Sending it needs the neighbour's
// hardware address, so the kernel resolves it (or starts to).
QString sendProbe(quint32 address, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    QString error;
    if (::sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
        error = QStringLiteral("sendto: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return error;
}

} // namespace

bool NeighbourEntry::isResolved() const
{
    return (flags & CompleteFlag) && !(flags & PublishedFlag)
           && hardwareAddress.size() == EthernetAddressSize
           && hardwareAddress != QByteArray(EthernetAddressSize, '\0');
}

QList<NeighbourEntry> parseNeighbourTable(QByteArrayView text)
{
    QList<NeighbourEntry> entries;
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() != 6)
            continue;
        const auto address = parseIPv4(cols[0]);
        const auto type = parseHexNumber(cols[1]);
        const auto flags = parseHexNumber(cols[2]);
        if (!address || !type || !flags)
            continue;
        NeighbourEntry e;
        e.address = *address;
        e.hardwareType = *type;
        e.flags = *flags;
        e.hardwareAddress = parseHardwareAddress(cols[3]);
        e.device = QString::fromLocal8Bit(cols[5]);
        entries << e;
    }
    return entries;
}

QByteArray findHardwareAddress(const QList<NeighbourEntry> &entries, quint32 address,
                               const QString &device)
{
    const NeighbourEntry *any = nullptr;
    for (const NeighbourEntry &e : entries) {
        if (e.address != address || !e.isResolved())
            continue;
        if (device.isEmpty() || e.device == device)
            return e.hardwareAddress;
        if (!any)
            any = &e;
    }
    return any ? any->hardwareAddress : QByteArray();
}

QList<NeighbourEntry> readNeighbourTable()
{
    QFile table(QStringLiteral("/proc/net/arp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return parseNeighbourTable(table.readAll());
}

QList<LocalLink> localLinks()
{
    QList<LocalLink> links;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp))
            continue;
        const bool resolves = !(flags & QNetworkInterface::IsLoopBack)
                              && !(flags & QNetworkInterface::IsPointToPoint)
                              && !iface.hardwareAddress().isEmpty();
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            LocalLink link;
            link.device = iface.name();
            link.address = entry.ip().toIPv4Address();
            link.netmask = entry.netmask().toIPv4Address();
            link.resolvesNeighbours = resolves;
            links << link;
        }
    }
    return links;
}

std::optional<LocalLink> linkFor(quint32 address, const QList<LocalLink> &links)
{
    std::optional<LocalLink> best;
    for (const LocalLink &link : links) {
        if ((address & link.netmask) != (link.address & link.netmask))
            continue;
        if (!best || link.netmask > best->netmask)
            best = link;
    }
    return best;
}

NeighbourLookupResult NeighbourLookup::lookup(quint32 address) const
{
    return lookup(address, localLinks());
}

NeighbourLookupResult NeighbourLookup::lookup(quint32 address, const QList<LocalLink> &links) const
{
    NeighbourLookupResult result;
    const auto link = linkFor(address, links);
    if (!link) {
        result.errorText = QStringLiteral("not on a subnet of this computer");
        return result;
    }
    result.device = link->device;

    // When the datagram cannot be sent the table is still read once: it may hold
    // the neighbour from earlier traffic.
    result.errorText = sendProbe(address, m_port);
    result.probeSent = result.errorText.isEmpty();

    const QDeadlineTimer deadline(result.probeSent && link->resolvesNeighbours ? m_waitMs : 0);
    for (;;) {
        result.hardwareAddress = findHardwareAddress(readNeighbourTable(), address, link->device);
        if (!result.hardwareAddress.isEmpty() || deadline.hasExpired())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(
            qMin<qint64>(PollIntervalMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
    return result;
}
