// A small ICMP responder for the test network. It runs inside one of the test
// network's host namespaces whose kernel ignores echo requests
// (net.ipv4.icmp_echo_ignore_all=1) and answers them itself on a raw socket:
//
//   --delay-ms N        answer each echo request with an echo reply after N ms
//                       (the "slow host": the sandboxed kernel has no tc netem)
//   --parameter-problem answer each echo request with an ICMP parameter problem
//                       (type 12) that quotes the request, as a router would
//
// It only answers senders inside --allow (10.213.0.0/16 by default), keeps at
// most a bounded number of replies waiting, and stops by itself after
// --lifetime seconds or --max-replies replies, whichever comes first.
//
//   --ports --tcp LIST --udp-echo LIST --udp-silent LIST
//                       the port checker's host instead: listens on the TCP ports
//                       of LIST (each connection closed at once), sends every UDP
//                       datagram of an echo port back, and keeps the silent UDP
//                       ports bound without answering (LIST: "1,7,1024")
// POSIX only; no Qt, so the test network script can start it on its own.

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t MaxWaitingReplies = 4096;
constexpr std::size_t MaxQuotedBytes = 548; // an ICMP error stays within 576 bytes

volatile sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

struct Options {
    bool parameterProblem = false;
    long delayMs = 0;
    long lifetimeSeconds = 1800;
    long maxReplies = 100000;
    uint32_t allowNet = 0x0ad50000; // 10.213.0.0
    uint32_t allowMask = 0xffff0000; // /16
};

struct Waiting {
    Clock::time_point due;
    sockaddr_in to {};
    std::vector<uint8_t> packet;
};

uint16_t checksum(const uint8_t *data, std::size_t size)
{
    uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (size & 1)
        sum += uint32_t(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

void setChecksum(std::vector<uint8_t> &icmp)
{
    icmp[2] = icmp[3] = 0;
    const uint16_t sum = checksum(icmp.data(), icmp.size());
    icmp[2] = uint8_t(sum >> 8);
    icmp[3] = uint8_t(sum & 0xff);
}

bool parseNet(const char *text, uint32_t &net, uint32_t &mask)
{
    std::string s(text);
    const auto slash = s.find('/');
    if (slash == std::string::npos)
        return false;
    in_addr a {};
    if (inet_pton(AF_INET, s.substr(0, slash).c_str(), &a) != 1)
        return false;
    char *end = nullptr;
    const long bits = std::strtol(s.c_str() + slash + 1, &end, 10);
    if (*end || bits < 0 || bits > 32)
        return false;
    mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    net = ntohl(a.s_addr) & mask;
    return true;
}

bool parseNumber(const char *text, long low, long high, long &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && !*end && value >= low && value <= high;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: cnx_icmp_responder (--delay-ms N | --parameter-problem)\n"
                 "                          [--lifetime SECONDS] [--max-replies N] [--allow A.B.C.D/LEN]\n"
                 "       cnx_icmp_responder --ports [--tcp LIST] [--udp-echo LIST] [--udp-silent LIST] [--lifetime SECONDS]\n");
    return 2;
}

// The reply to one echo request `ip` (IP header and ICMP message) of `size` bytes.
std::vector<uint8_t> buildReply(const Options &options, const uint8_t *ip, std::size_t size, std::size_t ipHeader)
{
    std::vector<uint8_t> reply;
    if (options.parameterProblem) {
        // Type 12 code 0; the pointer names the offending octet of the quoted
        // header (here the type of service, octet 1). Then the request's IP
        // header and the start of its data, as RFC 792 asks.
        const std::size_t quoted = std::min(size, std::min(MaxQuotedBytes, ipHeader + 64));
        reply.assign(8, 0);
        reply[0] = ICMP_PARAMETERPROB;
        reply[4] = 1;
        reply.insert(reply.end(), ip, ip + quoted);
    } else {
        reply.assign(ip + ipHeader, ip + size);
        reply[0] = ICMP_ECHOREPLY;
        reply[1] = 0;
    }
    setChecksum(reply);
    return reply;
}

bool parsePorts(const char *text, std::vector<uint16_t> &ports)
{
    std::string list = text;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        long port = 0;
        if (!item.empty()) {
            if (!parseNumber(item.c_str(), 1, 65535, port))
                return false;
            ports.push_back(uint16_t(port));
        }
        at = comma + 1;
    }
    return true;
}

int boundSocket(int type, uint16_t port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) < 0 || (type == SOCK_STREAM && ::listen(fd, 256) < 0)) {
        std::fprintf(stderr, "cnx_icmp_responder: port %u: %s\n", unsigned(port), std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

int runPortListener(int argc, char **argv)
{
    std::vector<uint16_t> tcp, echo, silent;
    long lifetime = 1800;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ports")
            continue;
        if (i + 1 >= argc)
            return usage();
        const char *value = argv[++i];
        bool ok = true;
        if (arg == "--tcp")
            ok = parsePorts(value, tcp);
        else if (arg == "--udp-echo")
            ok = parsePorts(value, echo);
        else if (arg == "--udp-silent")
            ok = parsePorts(value, silent);
        else if (arg == "--lifetime")
            ok = parseNumber(value, 1, 86400, lifetime);
        else
            ok = false;
        if (!ok)
            return usage();
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    enum Kind { Listen, Echo, Silent };
    std::vector<pollfd> fds;
    std::vector<Kind> kinds;
    auto add = [&](int type, const std::vector<uint16_t> &ports, Kind kind) {
        for (uint16_t port : ports) {
            const int fd = boundSocket(type, port);
            if (fd < 0)
                return false;
            fds.push_back({fd, POLLIN, 0});
            kinds.push_back(kind);
        }
        return true;
    };
    if (!add(SOCK_STREAM, tcp, Listen) || !add(SOCK_DGRAM, echo, Echo) || !add(SOCK_DGRAM, silent, Silent))
        return 1;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(lifetime);
    std::vector<uint8_t> buffer(65536);
    while (!g_stop && Clock::now() < end) {
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            if (kinds[i] == Listen) {
                // every waiting connection is taken and closed
                for (int c; (c = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                    ::close(c);
                continue;
            }
            for (;;) {
                sockaddr_in from {};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr *>(&from), &len);
                if (n < 0)
                    break;
                if (kinds[i] == Echo && (ntohl(from.sin_addr.s_addr) & 0xffff0000) == 0x0ad50000)
                    ::sendto(fds[i].fd, buffer.data(), std::size_t(n), 0, reinterpret_cast<sockaddr *>(&from), len);
            }
        }
    }
    for (const pollfd &p : fds)
        ::close(p.fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--ports")
            return runPortListener(argc, argv);
    Options options;
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--parameter-problem") {
            options.parameterProblem = true;
            modeGiven = true;
        } else if (arg == "--delay-ms" && hasValue) {
            if (!parseNumber(argv[++i], 0, 60000, options.delayMs))
                return usage();
            modeGiven = true;
        } else if (arg == "--lifetime" && hasValue) {
            if (!parseNumber(argv[++i], 1, 86400, options.lifetimeSeconds))
                return usage();
        } else if (arg == "--max-replies" && hasValue) {
            if (!parseNumber(argv[++i], 1, 10000000, options.maxReplies))
                return usage();
        } else if (arg == "--allow" && hasValue) {
            if (!parseNet(argv[++i], options.allowNet, options.allowMask))
                return usage();
        } else {
            return usage();
        }
    }
    if (!modeGiven)
        return usage();

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        std::fprintf(stderr, "cnx_icmp_responder: raw ICMP socket: %s\n", std::strerror(errno));
        return 1;
    }
    // Let only echo requests through to this socket.
    icmp_filter filter {};
    filter.data = ~(1U << ICMP_ECHO);
    if (setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) < 0)
        std::fprintf(stderr, "cnx_icmp_responder: ICMP_FILTER: %s (continuing)\n", std::strerror(errno));

    const Clock::time_point end = Clock::now() + std::chrono::seconds(options.lifetimeSeconds);
    std::deque<Waiting> waiting; // due times only grow: the delay is fixed
    long replies = 0;
    std::vector<uint8_t> buffer(65536);

    while (!g_stop && replies < options.maxReplies) {
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;

        while (!waiting.empty() && waiting.front().due <= now && replies < options.maxReplies) {
            const Waiting &w = waiting.front();
            if (::sendto(fd, w.packet.data(), w.packet.size(), 0, reinterpret_cast<const sockaddr *>(&w.to),
                         sizeof w.to) < 0)
                std::fprintf(stderr, "cnx_icmp_responder: sendto: %s\n", std::strerror(errno));
            ++replies;
            waiting.pop_front();
        }

        Clock::time_point wakeUp = end;
        if (!waiting.empty() && waiting.front().due < wakeUp)
            wakeUp = waiting.front().due;
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wakeUp - Clock::now()).count();
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<long long>(0, std::min<long long>(waitMs, 1000))));
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "cnx_icmp_responder: poll: %s\n", std::strerror(errno));
            break;
        }
        if (ready <= 0 || !(p.revents & POLLIN))
            continue;

        sockaddr_in from {};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 0)
            continue;
        const std::size_t size = std::size_t(n);
        if (size < 20)
            continue;
        const std::size_t ipHeader = std::size_t(buffer[0] & 0x0f) * 4;
        if (ipHeader < 20 || size < ipHeader + 8 || buffer[ipHeader] != ICMP_ECHO || buffer[ipHeader + 1] != 0)
            continue;
        if ((ntohl(from.sin_addr.s_addr) & options.allowMask) != options.allowNet)
            continue;
        if (waiting.size() >= MaxWaitingReplies)
            continue;

        Waiting w;
        w.due = Clock::now() + std::chrono::milliseconds(options.parameterProblem ? 0 : options.delayMs);
        w.to.sin_family = AF_INET;
        w.to.sin_addr = from.sin_addr;
        w.packet = buildReply(options, buffer.data(), size, ipHeader);
        waiting.push_back(std::move(w));
    }
    ::close(fd);
    return 0;
}
