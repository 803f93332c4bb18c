#pragma once

#include <QtGlobal>

#include <atomic>

// One TCP or UDP port of one IPv4 host, tested once from a worker thread.
//
// Open, Closed, or NotTested: a test that could not be made says so and is
// never a closed port. NotTested comes from a wait cut short by the cancel flag
// (a woken probe learns nothing: a UDP wait cut short is not silence), from a
// socket the system refused (EMFILE, ENFILE, ENOBUFS, ENOMEM, EADDRNOTAVAIL,
// EAGAIN: no descriptor, no memory, no local port), and from the address
// 0.0.0.0, which Linux delivers to this computer itself.
enum class PortState { Open, Closed, NotTested };

struct PortProbeResult {
    PortState state = PortState::NotTested;
    int error = 0;   // the errno behind Closed or NotTested; 0 for Open and for a wait cut short
    bool cancelled = false;   // NotTested because the cancel flag woke the wait

    bool isOpen() const { return state == PortState::Open; }
};

namespace PortProbe {
// A TCP connect that nobody answers is given up after this long. Left to the
// system, Linux gives up after about 127 s (six SYN retransmissions from a 1 s
// start); TCP_SYNCNT cannot give 21 s (3 retries give 15 s, 4 give 31 s), so the
// probe keeps its own deadline.
constexpr int TcpConnectDeadlineMs = 21000;
// How often a waiting probe looks at its cancel flag: a stop wakes it within this.
constexpr int CancelPollMs = 50;
// The bytes a UDP probe sends.
inline constexpr char UdpPayload[] = "TEST";
} // namespace PortProbe

// TCP: a non-blocking connect, waited for up to TcpConnectDeadlineMs (or until
// cancelled). Connected: Open (the connection is closed at once). Refused,
// unreachable, timed out: Closed with the errno.
// `address` is host order.
PortProbeResult tcpProbe(quint32 address, quint16 port, const std::atomic<bool> &cancel);
PortProbeResult tcpProbe(quint32 address, quint16 port, const std::atomic<bool> &cancel, int deadlineMs);

// UDP: a connected socket sends the 4 bytes "TEST", then waits up to timeoutMs
// for readability. Silence for the whole time, or any datagram (even an empty
// one), is Open; a socket error (ECONNREFUSED from an ICMP port-unreachable
// report) is Closed.
PortProbeResult udpProbe(quint32 address, quint16 port, int timeoutMs, const std::atomic<bool> &cancel);
