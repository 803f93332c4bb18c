/*
 * Checks that the net tests can run, reads the lists the test network writes, and runs test code
 * with ping or raw ICMP sockets taken away. Both the client namespace path and the lists folder
 * are built from prefix(), which is CNX_TESTNET_PREFIX or "cnx-" when that is unset. runRestricted
 * drops privileges only on a thread of its own, so the restrictions end with that thread and the
 * rest of the test process keeps its rights.
 */
#include "testnetwork.h"

#include <QFile>

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace TestNetwork {

namespace {

// A group id above the highest that net.ipv4.ping_group_range can allow (2^31 - 1).
constexpr unsigned OutsidePingGroups = 3000000000u;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString prefix()
{
    const QByteArray p = qgetenv("CNX_TESTNET_PREFIX");
    return p.isEmpty() ? QStringLiteral("cnx-") : QString::fromLocal8Bit(p);
}

QString canOpen(int type, const char *what)
{
    // With IPPROTO_ICMP, SOCK_DGRAM opens an unprivileged ping socket, which depends on the ping
    // group range, while SOCK_RAW needs CAP_NET_RAW.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return QStringLiteral("cannot open a %1 in the client namespace: %2").arg(QLatin1String(what), errnoText(errno));
    ::close(fd);
    return QString();
}

QString dropRawCapability()
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return QStringLiteral("capget: %1").arg(errnoText(errno));
    // Capability sets are arrays of 32-bit words: the number divided by 32 picks the word, and the
    // remainder picks the bit.
    const unsigned bit = 1u << (CAP_NET_RAW % 32);
    data[CAP_NET_RAW / 32].effective &= ~bit;
    data[CAP_NET_RAW / 32].permitted &= ~bit;
    data[CAP_NET_RAW / 32].inheritable &= ~bit;
    // The raw syscall changes only the calling thread's capabilities, which is why runRestricted
    // calls it on its own thread.
    if (::syscall(SYS_capset, &header, data) != 0)
        return QStringLiteral("capset: %1").arg(errnoText(errno));
    return QString();
}

QString leavePingGroups()
{
    // An empty supplementary list leaves no group that could fall inside the ping range, and the
    // raw setresgid changes only this thread's effective gid.
    if (::syscall(SYS_setgroups, 0, nullptr) != 0)
        return QStringLiteral("setgroups: %1").arg(errnoText(errno));
    if (::syscall(SYS_setresgid, -1, OutsidePingGroups, -1) != 0)
        return QStringLiteral("setresgid: %1").arg(errnoText(errno));
    return QString();
}

} // namespace

QString manyHost(int index)
{
    const int host = 4 * 256 + index; // 10.213.4.0 + index
    return QStringLiteral("10.213.%1.%2").arg(host / 256).arg(host % 256);
}

int slowDelayMs()
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("CNX_SLOW_DELAY_MS", &ok);
    // A variable that is unset or not a number gives the 200 ms default.
    return ok ? delay : 200;
}

QStringList list(const QString &name)
{
    QFile file(QStringLiteral("/run/%1testnet/lists/%2").arg(prefix(), name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    // Lines are trimmed and blank ones are skipped, and a missing file gives an empty list.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    return lines;
}

QHash<QString, QString> names()
{
    QHash<QString, QString> byAddress;
    for (const QString &line : list(QStringLiteral("names"))) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        // Only lines of the form "address name" are kept, and a later line for the same address
        // replaces an earlier one.
        if (parts.size() == 2)
            byAddress.insert(parts[0], parts[1]);
    }
    return byAddress;
}

QString whyNoNames()
{
    QFile resolv(QStringLiteral("/etc/resolv.conf"));
    if (!resolv.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("no /etc/resolv.conf in the client namespace");
    for (const QByteArray &line : resolv.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // An empty result means the names can be used.
        if (words.size() >= 2 && words[0] == "nameserver" && words[1] == DnsServer.toLatin1())
            return names().isEmpty() ? QStringLiteral("the test network wrote no list of names") : QString();
    }
    return QStringLiteral("/etc/resolv.conf does not name the test network's DNS server %1 "
                          "(is dnsmasq installed? tools/testnet.sh up says)").arg(DnsServer);
}

QString whyNotRunnable()
{
    if (::geteuid() != 0)
        return QStringLiteral("the net tests need root; run them as root through tools/testnet.sh exec");
    const QString client = QStringLiteral("/run/netns/%1client").arg(prefix());
    struct stat wanted {};
    struct stat current {};
    if (::stat(QFile::encodeName(client).constData(), &wanted) != 0)
        return QStringLiteral("the test network is not up (%1 is missing): run tools/testnet.sh up").arg(client);
    if (::stat("/proc/self/ns/net", &current) != 0)
        return QStringLiteral("cannot tell the network namespace: %1").arg(errnoText(errno));
    // The process is in the client namespace only when its namespace file has the same device and
    // inode as the named one.
    if (wanted.st_dev != current.st_dev || wanted.st_ino != current.st_ino)
        return QStringLiteral("not inside the test network's client namespace; run through tools/testnet.sh exec");
    // The raw socket is only tried once the ping socket has opened.
    QString why = canOpen(SOCK_DGRAM, "ping socket");
    if (why.isEmpty())
        why = canOpen(SOCK_RAW, "raw ICMP socket");
    return why;
}

QString runRestricted(Restrictions restrictions, const std::function<void()> &work)
{
    QString failure;
    // Failure is captured by reference and read only after join. If any restriction fails, work is
    // never run.
    std::thread thread([&] {
        if (restrictions.noPingSockets)
            failure = leavePingGroups();
        if (failure.isEmpty() && restrictions.noRawSockets)
            failure = dropRawCapability();
        if (failure.isEmpty())
            work();
    });
    thread.join();
    return failure;
}

} // namespace TestNetwork
