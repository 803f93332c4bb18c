#include "net/icmpechoclient.h"

#include "model/address.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int IcmpHeaderSize = 8;
constexpr int MinIpHeaderSize = 20;
constexpr int MinReceiveBufferSize = IcmpHeaderSize;
constexpr int MaxReceiveBufferSize = 65535;
constexpr std::size_t DatagramBufferSize = 65536;
// Every packet read counts; the deadline bounds the wait, this bounds the work
// even when a raw socket sees a flood of other ICMP traffic.
constexpr int MaxPacketsPerRequest = 100000;
constexpr int MaxErrorsPerRead = 64;
constexpr int MaxSendAttempts = 3;

// An open socket, closed when it goes out of scope.
class SocketHandle
{
public:
    explicit SocketHandle(int fd = -1) : m_fd(fd) {}
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString errnoText(int error)
{
    char buffer[256];
    // GNU strerror_r: thread-safe, returns the text (not always in buffer).
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString dotted(quint32 hostOrder)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(hostOrder >> 24)
        .arg((hostOrder >> 16) & 0xff)
        .arg((hostOrder >> 8) & 0xff)
        .arg(hostOrder & 0xff);
}

quint16 readU16(const uchar *p)
{
    return quint16(p[0] << 8 | p[1]);
}

quint32 readU32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint16 internetChecksum(const uchar *data, std::size_t size)
{
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += readU16(data + i);
    if (size & 1)
        sum += quint32(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// An identifier for a request on a raw socket when the caller set none: the
// process id spreads processes apart, the counter the requests of one process.
quint16 nextIdentifier()
{
    static std::atomic<quint32> counter {quint32(::getpid()) * 2654435761u};
    return quint16(counter.fetch_add(1, std::memory_order_relaxed));
}

qint64 realtimeMicroseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

IcmpEchoKind kindOfReport(int type)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        return IcmpEchoKind::Unreachable;
    case ICMP_TIME_EXCEEDED:
        return IcmpEchoKind::TtlExceeded;
    default:
        return IcmpEchoKind::Error;
    }
}

QString reportName(int type, int code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH: return QStringLiteral("Destination network unreachable");
        case ICMP_HOST_UNREACH: return QStringLiteral("Destination host unreachable");
        case ICMP_PROT_UNREACH: return QStringLiteral("Destination protocol unreachable");
        case ICMP_PORT_UNREACH: return QStringLiteral("Destination port unreachable");
        case ICMP_FRAG_NEEDED: return QStringLiteral("Fragmentation needed");
        case ICMP_SR_FAILED: return QStringLiteral("Source route failed");
        case ICMP_NET_UNKNOWN: return QStringLiteral("Destination network unknown");
        case ICMP_HOST_UNKNOWN: return QStringLiteral("Destination host unknown");
        case ICMP_NET_ANO:
        case ICMP_HOST_ANO:
        case ICMP_PKT_FILTERED: return QStringLiteral("Communication administratively prohibited");
        default: return QStringLiteral("Destination unreachable");
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? QStringLiteral("Fragment reassembly time exceeded")
                                         : QStringLiteral("Time to live exceeded");
    case ICMP_PARAMETERPROB: return QStringLiteral("Parameter problem");
    case ICMP_SOURCE_QUENCH: return QStringLiteral("Source quench");
    default: return QStringLiteral("ICMP message");
    }
}

bool isRouteErrno(int error)
{
    return error == EHOSTUNREACH || error == ENETUNREACH;
}

// Errors that the kernel derives from an ICMP report; on a ping socket the report
// itself waits in the error queue, which decides.
bool isReportErrno(int error)
{
    return isRouteErrno(error) || error == EPROTO || error == ECONNREFUSED || error == EHOSTDOWN
        || error == ENONET || error == ENOPROTOOPT || error == EMSGSIZE || error == EOPNOTSUPP
        || error == EACCES;
}

bool isPermissionErrno(int error)
{
    return error == EPERM || error == EACCES;
}

// A socket refused for want of descriptors or memory: a passing shortage of this computer.
bool isShortageErrno(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

QString unavailableText(IcmpEchoClient::SocketPreference preference, int pingError, int rawError)
{
    QStringList refused;
    bool permission = true;
    if (preference != IcmpEchoClient::SocketPreference::RawSocketOnly) {
        refused << QStringLiteral("ping socket: %1").arg(errnoText(pingError));
        permission = permission && isPermissionErrno(pingError);
    }
    if (preference != IcmpEchoClient::SocketPreference::PingSocketOnly) {
        refused << QStringLiteral("raw socket: %1").arg(errnoText(rawError));
        permission = permission && isPermissionErrno(rawError);
    }
    QString text = QStringLiteral("No ICMP socket could be opened (%1).").arg(refused.join(QStringLiteral("; ")));
    // the advice is for a refusal, never for another failure
    if (permission)
        text += QStringLiteral(" Allow unprivileged ping sockets for the program's group with sysctl -w "
                               "net.ipv4.ping_group_range=\"0 2147483647\", or give the program raw sockets with "
                               "setcap cap_net_raw+ep <program>.");
    return text;
}

// One datagram read with recvmsg into the exchange's buffer, with the sender's
// address and room for the control messages (time stamp, TTL, error report).
struct Datagram {
    Datagram() = default;
    Datagram(const Datagram &) = delete;
    Datagram &operator=(const Datagram &) = delete;

    // False, with errno set, when nothing could be read.
    bool receive(int fd, std::vector<uchar> &buffer, int flags)
    {
        from = {};
        io = {buffer.data(), buffer.size()};
        message = {};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, flags);
        if (n < 0)
            return false;
        size = std::size_t(n);
        return true;
    }

    sockaddr_in from {};
    iovec io {};
    alignas(cmsghdr) char control[512];
    msghdr message {};
    std::size_t size = 0;
};

// The reply's time to live as a ping socket hands it over (IP_RECVTTL); 0 when absent.
int receivedTtl(msghdr &message)
{
    int ttl = 0;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL && c->cmsg_len >= CMSG_LEN(sizeof(int)))
            std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
    }
    return ttl;
}

// One request on one open socket, from sending to the outcome.
class Exchange
{
public:
    Exchange(int fd, IcmpSocketKind kind, quint32 target, const QByteArray &payload, int bufferSize,
             int timeoutMs, IcmpEchoResult &result)
        : m_fd(fd), m_kind(kind), m_target(target), m_payload(payload), m_bufferSize(bufferSize),
          m_timeoutMs(timeoutMs), m_result(result), m_buffer(DatagramBufferSize)
    {
    }

    bool setUp(std::optional<quint16> identifier, int ttl);
    void run();

private:
    bool send();
    bool readPingSocket();
    bool readErrorQueue();
    bool readRawSocket();
    bool quotedRequestMatches(const uchar *icmp, std::size_t size) const;
    bool isOurReply(const uchar *icmp, std::size_t size) const;
    void acceptReply(const uchar *icmp, std::size_t size, quint32 source, int ttl, const msghdr &message);
    void decideReport(int type, int code, quint32 reporter, qint64 receivedUs);
    void decideError(IcmpEchoKind kind, const QString &text);
    void decideErrno(int error, const QString &otherText);
    qint64 roundTrip(const msghdr &message) const;
    void setRoundTrip(qint64 us);

    const int m_fd;
    const IcmpSocketKind m_kind;
    const quint32 m_target; // host order
    const QByteArray m_payload;
    const int m_bufferSize;
    const int m_timeoutMs;
    IcmpEchoResult &m_result;
    quint16 m_identifier = 0;
    std::vector<uchar> m_buffer;
    Clock::time_point m_sentAt;
    qint64 m_sentRealtimeUs = 0;
};

bool Exchange::setUp(std::optional<quint16> identifier, int ttl)
{
    const int on = 1;
    // Kernel receive time stamps make the round trip independent of how soon this thread wakes up.
    setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    if (ttl > 0 && setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) < 0) {
        decideError(IcmpEchoKind::Error, QStringLiteral("Cannot set the time to live %1: %2").arg(ttl).arg(errnoText(errno)));
        return false;
    }

    if (m_kind == IcmpSocketKind::PingSocket) {
        // Error reports come through the error queue; the reply's TTL as a control message.
        if (setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) < 0
            || setsockopt(m_fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on) < 0) {
            decideError(IcmpEchoKind::Error, QStringLiteral("Cannot set up the ping socket: %1").arg(errnoText(errno)));
            return false;
        }
        // A ping socket's port is its identifier: ask for the requested one, and
        // take the kernel's choice when another socket holds it. Ping sockets may
        // share a port by default, and the kernel then hands every reply to one
        // of them: refuse to share it.
        const int off = 0;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(identifier.value_or(0));
        int bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
        if (bound < 0 && errno == EADDRINUSE && identifier) {
            local.sin_port = 0;
            bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
        }
        socklen_t size = sizeof local;
        if (bound < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &size) < 0) {
            decideError(IcmpEchoKind::Error, QStringLiteral("Cannot bind the ping socket: %1").arg(errnoText(errno)));
            return false;
        }
        m_identifier = ntohs(local.sin_port);
    } else {
        // Only echo replies and the error reports that can quote a request.
        icmp_filter filter {};
        filter.data = ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_SOURCE_QUENCH)
                        | (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
        setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        m_identifier = identifier ? *identifier : nextIdentifier();
    }
    m_result.identifier = m_identifier;
    return true;
}

void Exchange::run()
{
    if (!send())
        return;

    const Clock::time_point deadline = m_sentAt + std::chrono::milliseconds(m_timeoutMs);
    for (int packets = 0; packets < MaxPacketsPerRequest;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p {m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::clamp<qint64>(left, 0, m_timeoutMs)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            decideError(IcmpEchoKind::Error, QStringLiteral("poll: %1").arg(errnoText(errno)));
            return;
        }
        if (ready > 0) {
            if (p.revents & POLLERR) {
                ++packets;
                if (m_kind == IcmpSocketKind::PingSocket) {
                    if (readErrorQueue())
                        return;
                } else {
                    // A raw socket reads the reports as packets; clear the pending error.
                    int error = 0;
                    socklen_t size = sizeof error;
                    getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
                }
            }
            if (p.revents & POLLIN) {
                ++packets;
                if (m_kind == IcmpSocketKind::PingSocket ? readPingSocket() : readRawSocket())
                    return;
            }
            if (p.revents & (POLLHUP | POLLNVAL)) {
                decideError(IcmpEchoKind::Error, QStringLiteral("The ICMP socket closed"));
                return;
            }
        }
        if (Clock::now() >= deadline)
            break;
    }
    decideError(IcmpEchoKind::TimedOut, QStringLiteral("No reply within %1 ms").arg(m_timeoutMs));
}

bool Exchange::send()
{
    QByteArray packet(IcmpHeaderSize, '\0');
    packet[0] = char(ICMP_ECHO);
    packet[4] = char(m_identifier >> 8);
    packet[5] = char(m_identifier & 0xff);
    packet[6] = char(m_result.sequenceId >> 8);
    packet[7] = char(m_result.sequenceId & 0xff);
    packet += m_payload;
    const quint16 sum = internetChecksum(reinterpret_cast<const uchar *>(packet.constData()), packet.size());
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xff);

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(m_target);

    for (int attempt = 0; attempt < MaxSendAttempts; ++attempt) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        m_sentRealtimeUs = realtimeMicroseconds(now);
        m_sentAt = Clock::now();
        const ssize_t sent = ::sendto(m_fd, packet.constData(), std::size_t(packet.size()), 0,
                                      reinterpret_cast<const sockaddr *>(&to), sizeof to);
        if (sent >= 0)
            return true;
        const int error = errno;
        if (error == EINTR)
            continue;
        decideErrno(error, QStringLiteral("Cannot send the echo request: %1"));
        return false;
    }
    decideError(IcmpEchoKind::Error, QStringLiteral("Cannot send the echo request: interrupted"));
    return false;
}

// The microseconds from sending to the kernel's receive time stamp of `message`,
// or to now when it has none that makes sense.
qint64 Exchange::roundTrip(const msghdr &message) const
{
    const qint64 elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_sentAt).count();
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(const_cast<msghdr *>(&message), c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            const qint64 us = realtimeMicroseconds(stamp) - m_sentRealtimeUs;
            // the wall clock may have been set meanwhile
            if (us >= 0 && us <= elapsedUs + 1000)
                return us;
        }
    }
    return elapsedUs;
}

void Exchange::setRoundTrip(qint64 us)
{
    m_result.roundTripUs = us;
    m_result.roundTripMs = int(us / 1000);
}

bool Exchange::quotedRequestMatches(const uchar *icmp, std::size_t size) const
{
    if (size < std::size_t(IcmpHeaderSize) || icmp[0] != ICMP_ECHO || readU16(icmp + 6) != m_result.sequenceId)
        return false;
    // A report quotes at least the header; compare whatever it quotes of the payload.
    const std::size_t quoted = std::min(size - IcmpHeaderSize, std::size_t(m_payload.size()));
    return std::memcmp(icmp + IcmpHeaderSize, m_payload.constData(), quoted) == 0;
}

// An echo reply to this request: identifier, sequence id and the payload sent, whole.
bool Exchange::isOurReply(const uchar *icmp, std::size_t size) const
{
    return size == std::size_t(IcmpHeaderSize + m_payload.size()) && icmp[0] == ICMP_ECHOREPLY
        && readU16(icmp + 4) == m_identifier && readU16(icmp + 6) == m_result.sequenceId
        && std::memcmp(icmp + IcmpHeaderSize, m_payload.constData(), std::size_t(m_payload.size())) == 0;
}

// Our echo reply decides: an answer, or a time-out when it came too late.
void Exchange::acceptReply(const uchar *icmp, std::size_t size, quint32 source, int ttl, const msghdr &message)
{
    const qint64 us = roundTrip(message);
    if (us > qint64(m_timeoutMs) * 1000) {
        decideError(IcmpEchoKind::TimedOut, QStringLiteral("The reply came after the time-out of %1 ms").arg(m_timeoutMs));
        return;
    }
    m_result.kind = IcmpEchoKind::EchoReply;
    m_result.icmpType = icmp[0];
    m_result.icmpCode = icmp[1];
    m_result.fromAddress = dotted(source);
    m_result.bytesReceived = int(std::min<std::size_t>(size, std::size_t(m_bufferSize)));
    m_result.ttl = ttl;
    setRoundTrip(us);
}

void Exchange::decideReport(int type, int code, quint32 reporter, qint64 receivedUs)
{
    m_result.kind = kindOfReport(type);
    m_result.icmpType = type;
    m_result.icmpCode = code;
    m_result.fromAddress = reporter ? dotted(reporter) : QString();
    setRoundTrip(receivedUs);
    m_result.errorText = QStringLiteral("%1 (ICMP type %2, code %3)").arg(reportName(type, code)).arg(type).arg(code);
    if (reporter)
        m_result.errorText += QStringLiteral(", reported by ") + m_result.fromAddress;
}

void Exchange::decideError(IcmpEchoKind kind, const QString &text)
{
    m_result.kind = kind;
    m_result.errorText = text;
}

// No route to the host is an unreachable host; any other errno an error, told by
// `otherText` with the errno's text as %1.
void Exchange::decideErrno(int error, const QString &otherText)
{
    if (isRouteErrno(error))
        decideError(IcmpEchoKind::Unreachable, QStringLiteral("No route to the host: %1").arg(errnoText(error)));
    else
        decideError(IcmpEchoKind::Error, otherText.arg(errnoText(error)));
}

bool Exchange::readPingSocket()
{
    Datagram d;
    if (!d.receive(m_fd, m_buffer, MSG_DONTWAIT)) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
            return false;
        // A pending error from a report: the report in the error queue decides,
        // and one about another request (an earlier socket with this identifier) is ignored.
        if (readErrorQueue())
            return true;
        if (isReportErrno(error))
            return false;
        decideError(IcmpEchoKind::Error, QStringLiteral("Cannot receive: %1").arg(errnoText(error)));
        return true;
    }

    // A ping socket gets only echo replies carrying its identifier: check the rest.
    if (!isOurReply(m_buffer.data(), d.size))
        return false;
    acceptReply(m_buffer.data(), d.size, ntohl(d.from.sin_addr.s_addr), receivedTtl(d.message), d.message);
    return true;
}

bool Exchange::readErrorQueue()
{
    Datagram d;
    for (int i = 0; i < MaxErrorsPerRead; ++i) {
        if (!d.receive(m_fd, m_buffer, MSG_ERRQUEUE | MSG_DONTWAIT))
            return false; // EAGAIN: the queue is empty

        // the address the request went to
        const sockaddr_in &target = d.from;
        const sock_extended_err *report = nullptr;
        for (cmsghdr *c = CMSG_FIRSTHDR(&d.message); c; c = CMSG_NXTHDR(&d.message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR)
                report = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
        }
        if (!report)
            continue;
        // The queued data is our request as the report quotes it, ICMP header first.
        if (!quotedRequestMatches(m_buffer.data(), d.size))
            continue;
        if (ntohl(target.sin_addr.s_addr) != m_target && target.sin_family == AF_INET)
            continue;

        if (report->ee_origin == SO_EE_ORIGIN_ICMP) {
            if (report->ee_type == ICMP_REDIRECT)
                continue; // advice to the router table, not a failure
            const sockaddr *offender = SO_EE_OFFENDER(report);
            quint32 reporter = 0;
            if (offender->sa_family == AF_INET)
                reporter = ntohl(reinterpret_cast<const sockaddr_in *>(offender)->sin_addr.s_addr);
            decideReport(report->ee_type, report->ee_code, reporter, roundTrip(d.message));
            return true;
        }
        decideErrno(int(report->ee_errno), QStringLiteral("Socket error: %1"));
        return true;
    }
    return false;
}

bool Exchange::readRawSocket()
{
    Datagram d;
    if (!d.receive(m_fd, m_buffer, MSG_DONTWAIT)) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || isReportErrno(error))
            return false;
        decideError(IcmpEchoKind::Error, QStringLiteral("Cannot receive: %1").arg(errnoText(error)));
        return true;
    }

    // A raw socket sees every ICMP packet of the namespace, IP header first.
    const uchar *ip = m_buffer.data();
    const std::size_t size = d.size;
    if (size < std::size_t(MinIpHeaderSize) || (ip[0] >> 4) != 4)
        return false;
    const std::size_t ipHeader = std::size_t(ip[0] & 0x0f) * 4;
    if (ipHeader < std::size_t(MinIpHeaderSize) || size < ipHeader + IcmpHeaderSize)
        return false;
    const uchar *icmp = ip + ipHeader;
    const std::size_t icmpSize = size - ipHeader;
    if (internetChecksum(icmp, icmpSize) != 0)
        return false;
    const quint32 source = readU32(ip + 12);
    const int type = icmp[0];

    if (type == ICMP_ECHOREPLY) {
        if (source != m_target || !isOurReply(icmp, icmpSize))
            return false;
        acceptReply(icmp, icmpSize, source, ip[8], d.message);
        return true;
    }

    if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED && type != ICMP_PARAMETERPROB
        && type != ICMP_SOURCE_QUENCH)
        return false;
    // An error report quotes the IP header of the request and the start of its data.
    const uchar *quotedIp = icmp + IcmpHeaderSize;
    const std::size_t quotedSize = icmpSize - IcmpHeaderSize;
    if (quotedSize < std::size_t(MinIpHeaderSize) || (quotedIp[0] >> 4) != 4)
        return false;
    const std::size_t quotedHeader = std::size_t(quotedIp[0] & 0x0f) * 4;
    if (quotedHeader < std::size_t(MinIpHeaderSize) || quotedSize < quotedHeader + IcmpHeaderSize
        || quotedIp[9] != IPPROTO_ICMP || readU32(quotedIp + 16) != m_target)
        return false;
    const uchar *quotedIcmp = quotedIp + quotedHeader;
    if (readU16(quotedIcmp + 4) != m_identifier || !quotedRequestMatches(quotedIcmp, quotedSize - quotedHeader))
        return false;
    decideReport(type, icmp[1], source, roundTrip(d.message));
    return true;
}

} // namespace

IcmpEchoClient::IcmpEchoClient()
{
    setPayloadSize(DefaultPayloadSize);
}

void IcmpEchoClient::setPayload(const QByteArray &payload)
{
    m_payload = payload.left(MaxPayloadSize);
}

void IcmpEchoClient::setPayloadSize(int bytes)
{
    // 'a'..'w' over and over, the filler Windows clients send
    QByteArray filler(qBound(0, bytes, MaxPayloadSize), '\0');
    for (int i = 0; i < filler.size(); ++i)
        filler[i] = char('a' + i % 23);
    m_payload = filler;
}

void IcmpEchoClient::setReceiveBufferSize(int bytes)
{
    m_receiveBufferSize = qBound(MinReceiveBufferSize, bytes, MaxReceiveBufferSize);
}

IcmpEchoResult IcmpEchoClient::ping() const
{
    IcmpEchoResult result;
    result.sequenceId = m_sequence;

    const std::optional<quint32> target = parseDottedAddress(m_host);
    if (!target) {
        result.invalidAddress = true;
        result.errorText = QStringLiteral("Invalid IP address \"%1\"").arg(m_host);
        return result;
    }

    int pingError = 0;
    int rawError = 0;
    int fd = -1;
    if (m_preference != SocketPreference::RawSocketOnly) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0)
            result.socketKind = IcmpSocketKind::PingSocket;
        else
            pingError = errno;
    }
    // with no descriptor left a raw socket fails alike: no second try
    if (fd < 0 && !isShortageErrno(pingError) && m_preference != SocketPreference::PingSocketOnly) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0)
            result.socketKind = IcmpSocketKind::RawSocket;
        else
            rawError = errno;
    }
    if (fd < 0) {
        const int shortage = isShortageErrno(pingError) ? pingError : isShortageErrno(rawError) ? rawError : 0;
        if (shortage) {
            result.outOfResources = true;
            result.errorText = QStringLiteral("cannot open a socket: %1").arg(errnoText(shortage));
        } else {
            result.socketUnavailable = true;
            result.errorText = unavailableText(m_preference, pingError, rawError);
        }
        return result;
    }

    const SocketHandle socket(fd);
    Exchange exchange(socket.fd(), result.socketKind, *target, m_payload, m_receiveBufferSize, m_timeoutMs, result);
    if (exchange.setUp(m_identifier, m_ttl))
        exchange.run();
    return result;
}
