#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The five outcomes of one echo request, as the engine tells them apart.
enum class IcmpEchoKind {
    EchoReply,   // an echo reply to this request
    Error,       // another ICMP report about the request, or a socket error
    TimedOut,    // nothing about the request within the receive time-out
    Unreachable, // ICMP destination unreachable, or no route to the host
    TtlExceeded, // ICMP time exceeded, reported by a router on the way
};

// The kind of socket a request went out on.
enum class IcmpSocketKind {
    None,       // no socket was opened
    PingSocket, // SOCK_DGRAM + IPPROTO_ICMP: unprivileged, allowed by net.ipv4.ping_group_range
    RawSocket,  // SOCK_RAW + IPPROTO_ICMP: needs CAP_NET_RAW
};

struct IcmpEchoResult {
    IcmpEchoKind kind = IcmpEchoKind::Error;
    // The request could not be made at all; kind is then Error. These are failures
    // of the caller's environment or input, not of the machine pinged.
    bool socketUnavailable = false; // neither socket kind could be opened; errorText says why (and how to allow one when refused)
    bool outOfResources = false;    // the system had no descriptor or memory for a socket (errorText says which): it passes
    bool invalidAddress = false;    // the host text is not a dotted IPv4 address
    IcmpSocketKind socketKind = IcmpSocketKind::None;

    // The replying address (EchoReply), or the address that reported the failure
    // (Unreachable, TtlExceeded, Error from an ICMP report), in plain dotted form;
    // empty when there is none (time-out, no route, socket error).
    QString fromAddress;
    int bytesReceived = 0;  // size of the ICMP echo reply, header and data, as ping(8) counts it
    int ttl = 0;            // time to live of the reply's IP header; 0 when unknown
    quint16 sequenceId = 0; // the request's sequence id
    quint16 identifier = 0; // the request's identifier (on a ping socket the kernel's choice)
    int icmpType = -1;      // type and code of the ICMP message that decided the outcome
    int icmpCode = -1;
    int roundTripMs = 0;     // whole milliseconds; 0 under 1 ms
    qint64 roundTripUs = 0;  // microseconds
    QString errorText;       // empty for an echo reply
};

// One ICMP echo request to one IPv4 host, blocking until the outcome is known or
// the receive time-out has passed. Configure it, then call ping(); ping() opens
// its own socket for each call and shares nothing with other clients, so any
// number of clients may ping at once from different threads. Replies are matched
// by identifier, sequence id and the payload sent (a ping socket's identifier is
// the one the kernel gives it), and ICMP error reports by the request they quote,
// so concurrent clients never take each other's replies.
//
// Sockets: an unprivileged ping socket first (allowed by net.ipv4.ping_group_range),
// a raw socket (CAP_NET_RAW) when that is refused. Error reports come from the
// socket's error queue (IP_RECVERR) on a ping socket and as ICMP packets on a
// raw socket.
class IcmpEchoClient
{
public:
    enum class SocketPreference {
        Automatic,      // ping socket, raw socket when that is refused
        PingSocketOnly,
        RawSocketOnly,
    };

    static constexpr int DefaultReceiveTimeoutMs = 5000;
    static constexpr int DefaultReceiveBufferSize = 8192;
    static constexpr int DefaultPayloadSize = 32;
    static constexpr int MaxPayloadSize = 65507 - 8;

    IcmpEchoClient();

    // Dotted IPv4 text, padded or plain; each part is read as decimal
    // ("010.000.000.009" is 10.0.0.9).
    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }

    // The data carried by the echo request, at most MaxPayloadSize bytes.
    // 32 filler bytes by default.
    void setPayload(const QByteArray &payload);
    // A payload of `bytes` filler bytes.
    void setPayloadSize(int bytes);
    QByteArray payload() const { return m_payload; }

    // The receive buffer for an echo reply (the node's buffer size): a longer
    // reply counts as this many bytes received. It is still checked whole against
    // the request. At least 8 (the ICMP header).
    void setReceiveBufferSize(int bytes);
    int receiveBufferSize() const { return m_receiveBufferSize; }

    void setSequenceId(quint16 sequence) { m_sequence = sequence; }
    quint16 sequenceId() const { return m_sequence; }

    // The request's identifier. A raw socket sends it as given; a ping socket asks
    // the kernel for it and takes another when a socket of this namespace holds it.
    // Unset (the default), each request gets an identifier of its own.
    void setIdentifier(quint16 identifier) { m_identifier = identifier; }
    void clearIdentifier() { m_identifier.reset(); }
    std::optional<quint16> identifier() const { return m_identifier; }

    // Milliseconds to wait for the outcome; 0 looks once without waiting.
    void setReceiveTimeout(int ms) { m_timeoutMs = qMax(0, ms); }
    int receiveTimeout() const { return m_timeoutMs; }

    // Time to live of the request (IP_TTL), 1..255; 0 keeps the system's default.
    void setTtl(int ttl) { m_ttl = qBound(0, ttl, 255); }
    int ttl() const { return m_ttl; }

    void setSocketPreference(SocketPreference preference) { m_preference = preference; }
    SocketPreference socketPreference() const { return m_preference; }

    IcmpEchoResult ping() const;

private:
    QString m_host;
    QByteArray m_payload;
    int m_receiveBufferSize = DefaultReceiveBufferSize;
    quint16 m_sequence = 0;
    std::optional<quint16> m_identifier;
    int m_timeoutMs = DefaultReceiveTimeoutMs;
    int m_ttl = 0;
    SocketPreference m_preference = SocketPreference::Automatic;
};
