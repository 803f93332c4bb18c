// The ICMP echo client against the test network: every outcome kind through
// both kinds of socket, payloads and buffers, identifiers, the slow host, many
// clients at once, and the way from one socket kind to the other.

#include "net/icmpechoclient.h"
#include "testnetwork.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <latch>
#include <thread>
#include <vector>

using namespace TestNetwork;
using Preference = IcmpEchoClient::SocketPreference;

// Registers the enums as metatypes so they can be QTest data columns and be read by QFETCH.
Q_DECLARE_METATYPE(IcmpEchoKind)
Q_DECLARE_METATYPE(IcmpSocketKind)
Q_DECLARE_METATYPE(IcmpEchoClient::SocketPreference)

namespace {

// Gives a readable name for describe(). "?" is returned for any value outside the five listed.
const char *kindName(IcmpEchoKind kind)
{
    switch (kind) {
    case IcmpEchoKind::EchoReply: return "EchoReply";
    case IcmpEchoKind::Error: return "Error";
    case IcmpEchoKind::TimedOut: return "TimedOut";
    case IcmpEchoKind::Unreachable: return "Unreachable";
    case IcmpEchoKind::TtlExceeded: return "TtlExceeded";
    }
    return "?";
}

// Gives the socket kind a preference must end up using. Every preference except RawSocketOnly maps
// to PingSocket, so this is meant for the two "Only" preferences of SocketKinds.
IcmpSocketKind socketOf(Preference preference)
{
    return preference == Preference::RawSocketOnly ? IcmpSocketKind::RawSocket : IcmpSocketKind::PingSocket;
}

// Each row of a table once for ping sockets and once for raw sockets.
const struct {
    const char *name;
    Preference preference;
} SocketKinds[] = {{"ping", Preference::PingSocketOnly}, {"raw", Preference::RawSocketOnly}};

// Puts every result field into one line for failure messages.
QString describe(const IcmpEchoResult &r)
{
    return QStringLiteral("%1 from '%2' type %3 code %4 ttl %5 bytes %6 %7 us: %8")
        .arg(QLatin1String(kindName(r.kind)), r.fromAddress)
        .arg(r.icmpType)
        .arg(r.icmpCode)
        .arg(r.ttl)
        .arg(r.bytesReceived)
        .arg(r.roundTripUs)
        .arg(r.errorText);
}

// A target of the concurrent test and what its client must see.
struct Target {
    QString host;
    int ttl;
    IcmpEchoKind kind;
    // Empty when no ICMP sender is expected, as for a time-out or a failure inside the client.
    QString from;
};

} // namespace

class TstIcmpEchoClient : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void payloadAndBuffer_data();
    void payloadAndBuffer();
    void slowHost_data();
    void slowHost();
    void invalidHost_data();
    void invalidHost();
    void identifier_data();
    void identifier();
    void concurrentClients_data();
    void concurrentClients();
    void socketFallback_data();
    void socketFallback();
};

// Each row is added once per entry of SocketKinds. The row lambda prefixes the name with the
// socket kind and supplies the preference as the first column.
void TstIcmpEchoClient::outcomes_data()
{
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<IcmpEchoKind>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("icmpType");
    QTest::addColumn<int>("icmpCode");
    QTest::addColumn<int>("replyTtl");

    using K = IcmpEchoKind;
    for (const auto &s : SocketKinds) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", s.name, name) << s.preference; };
        row("answering host") << Host1 << 0 << 1000 << K::EchoReply << Host1 << 0 << 0 << 64;
        // The padded form with leading zeros is accepted, and the reply's sender is reported in
        // plain form as Host1.
        row("padded address") << QStringLiteral("010.213.000.011") << 0 << 1000 << K::EchoReply << Host1 << 0 << 0 << 64;
        row("address of a local route") << manyHost(77) << 0 << 1000 << K::EchoReply << manyHost(77) << 0 << 0 << 64;
        // The reply crosses the router once, so its TTL arrives as 63 instead of 64.
        row("host behind the router") << FarHost << 0 << 1000 << K::EchoReply << FarHost << 0 << 0 << 63;
        row("TTL 2 reaches the host behind the router") << FarHost << 2 << 1000 << K::EchoReply << FarHost << 0 << 0 << 63;
        // With TTL 1 the echo expires at the router, which answers with type 11 code 0.
        row("TTL 1 ends at the router") << FarHost << 1 << 1000 << K::TtlExceeded << Router << 11 << 0 << 0;
        // The router answers these two with type 3 code 1.
        row("unreachable route at the router") << RouterUnreachable << 0 << 1000 << K::Unreachable << Router << 3 << 1 << 0;
        row("neighbour behind the router never answers") << RouterNoNeighbour << 0 << 1000 << K::Unreachable << Router << 3 << 1 << 0;
        // These two fail inside the client's own namespace, so there is no sender and the type and
        // code stay -1.
        row("no route") << NoRoute << 0 << 1000 << K::Unreachable << QString() << -1 << -1 << 0;
        row("unreachable route here") << ClientUnreachable << 0 << 1000 << K::Unreachable << QString() << -1 << -1 << 0;
        // A parameter problem (type 12) is classified as Error, with the error host as sender.
        row("parameter problem") << ErrorHost << 0 << 1000 << K::Error << ErrorHost << 12 << 0 << 0;
        // Short time-outs keep the two rows that wait for nothing quick.
        row("silent host") << SilentHost << 0 << 300 << K::TimedOut << QString() << -1 << -1 << 0;
        row("absent host") << AbsentHost << 0 << 300 << K::TimedOut << QString() << -1 << -1 << 0;
    }
}

void TstIcmpEchoClient::outcomes()
{
    QFETCH(Preference, preference);
    QFETCH(QString, host);
    QFETCH(int, ttl);
    QFETCH(int, timeoutMs);
    QFETCH(IcmpEchoKind, kind);
    QFETCH(QString, from);
    QFETCH(int, icmpType);
    QFETCH(int, icmpCode);
    QFETCH(int, replyTtl);

    IcmpEchoClient client;
    client.setSocketPreference(preference);
    client.setHost(host);
    client.setTtl(ttl);
    client.setReceiveTimeout(timeoutMs);
    client.setSequenceId(4242);

    QElapsedTimer clock;
    clock.start();
    const IcmpEchoResult r = client.ping();
    const qint64 elapsedMs = clock.elapsed();

    QVERIFY2(r.kind == kind, qPrintable(describe(r)));
    QVERIFY(!r.socketUnavailable);
    QVERIFY(!r.invalidAddress);
    QCOMPARE(r.socketKind, socketOf(preference));
    QCOMPARE(r.fromAddress, from);
    QCOMPARE(r.icmpType, icmpType);
    QCOMPARE(r.icmpCode, icmpCode);
    QCOMPARE(r.sequenceId, quint16(4242));
    // Error text must be present for every outcome except an echo reply.
    QCOMPARE(r.errorText.isEmpty(), kind == IcmpEchoKind::EchoReply);
    if (kind == IcmpEchoKind::EchoReply) {
        QCOMPARE(r.ttl, replyTtl);
        // 8 bytes of ICMP header plus the default payload.
        QCOMPARE(r.bytesReceived, 8 + IcmpEchoClient::DefaultPayloadSize);
        // The millisecond figure is the microseconds truncated; for example 1999 us gives 1 ms.
        QCOMPARE(r.roundTripMs, int(r.roundTripUs / 1000));
    } else {
        // Every outcome other than an echo reply reports no bytes received.
        QCOMPARE(r.bytesReceived, 0);
    }
    // A time-out must have waited at least the whole time-out.
    if (kind == IcmpEchoKind::TimedOut)
        QVERIFY2(elapsedMs >= timeoutMs, qPrintable(QString::number(elapsedMs)));
}

void TstIcmpEchoClient::payloadAndBuffer_data()
{
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("bytes");

    for (const auto &s : SocketKinds) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", s.name, name) << s.preference; };
        // bytes is the 8-byte ICMP header plus the payload: 0 gives 8, 2 gives 10, 56 gives 64.
        row("no data") << QByteArray() << 8192 << 8;
        row("\"ss\"") << QByteArray("ss") << 8192 << 10;
        row("56 bytes") << QByteArray(56, 'x') << 8192 << 64;
        // 1472 bytes of payload plus 8 bytes of ICMP header and a 20-byte IPv4 header make 1500
        // bytes.
        row("a full frame") << QByteArray(1472, '\x5a') << 8192 << 1480;
        // A 4000-byte payload is sent and answered in several fragments, and the whole 4008 bytes
        // must still be counted.
        row("fragmented") << QByteArray(4000, '\x01') << 8192 << 4008;
        // A 1000-byte reply into a 100-byte buffer counts only the 100 bytes that fit.
        row("reply longer than the buffer") << QByteArray(1000, 'y') << 100 << 100;
    }
}

void TstIcmpEchoClient::payloadAndBuffer()
{
    QFETCH(Preference, preference);
    QFETCH(QByteArray, payload);
    QFETCH(int, bufferSize);
    QFETCH(int, bytes);

    IcmpEchoClient client;
    client.setSocketPreference(preference);
    client.setHost(Host2);
    client.setPayload(payload);
    client.setReceiveBufferSize(bufferSize);
    client.setReceiveTimeout(1000);
    const IcmpEchoResult r = client.ping();
    QVERIFY2(r.kind == IcmpEchoKind::EchoReply, qPrintable(describe(r)));
    QCOMPARE(r.fromAddress, Host2);
    QCOMPARE(r.bytesReceived, bytes);
}

void TstIcmpEchoClient::slowHost_data()
{
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<IcmpEchoKind>("kind");

    for (const auto &s : SocketKinds) {
        // A time-out 1500 ms past the delay leaves room for the reply; half the delay expires
        // before the reply can arrive.
        QTest::addRow("%s: waits for the reply", s.name) << s.preference << slowDelayMs() + 1500 << IcmpEchoKind::EchoReply;
        // the reply comes after the time-out, and so does not count
        QTest::addRow("%s: time-out shorter than the delay", s.name) << s.preference << slowDelayMs() / 2
                                                                      << IcmpEchoKind::TimedOut;
    }
}

void TstIcmpEchoClient::slowHost()
{
    QFETCH(Preference, preference);
    QFETCH(int, timeoutMs);
    QFETCH(IcmpEchoKind, kind);

    IcmpEchoClient client;
    client.setSocketPreference(preference);
    client.setHost(SlowHost);
    client.setReceiveTimeout(timeoutMs);
    const IcmpEchoResult r = client.ping();
    QVERIFY2(r.kind == kind, qPrintable(describe(r)));
    if (kind == IcmpEchoKind::EchoReply) {
        QCOMPARE(r.fromAddress, SlowHost);
        // The delay must show in both the millisecond and the microsecond round trip.
        QVERIFY2(r.roundTripMs >= slowDelayMs(), qPrintable(describe(r)));
        QVERIFY(r.roundTripUs >= slowDelayMs() * 1000);
    }
}

void TstIcmpEchoClient::invalidHost_data()
{
    QTest::addColumn<QString>("host");
    // Each of these is rejected before any socket is opened.
    QTest::newRow("empty") << QString();
    QTest::newRow("no address") << QStringLiteral("---.---.---.---");
    QTest::newRow("three parts") << QStringLiteral("10.213.0");
    QTest::newRow("five parts") << QStringLiteral("10.213.0.11.1");
    QTest::newRow("part above 255") << QStringLiteral("10.213.0.256");
    QTest::newRow("four digits") << QStringLiteral("10.213.0.0011");
    QTest::newRow("a name") << QStringLiteral("host.example");
    QTest::newRow("hexadecimal") << QStringLiteral("0x0a.213.0.11");
}

void TstIcmpEchoClient::invalidHost()
{
    QFETCH(QString, host);
    IcmpEchoClient client;
    client.setHost(host);
    const IcmpEchoResult r = client.ping();
    QVERIFY(r.invalidAddress);
    QVERIFY(!r.socketUnavailable);
    QCOMPARE(r.kind, IcmpEchoKind::Error);
    // No socket kind is reported because none was tried.
    QCOMPARE(r.socketKind, IcmpSocketKind::None);
    QVERIFY(!r.errorText.isEmpty());
}

void TstIcmpEchoClient::identifier_data()
{
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<int>("identifier"); // -1: none set
    QTest::addColumn<int>("sequence");
    QTest::addColumn<bool>("identifierHeld"); // another ping socket holds it
    QTest::addColumn<bool>("identifierKept");

    for (const auto &s : SocketKinds) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", s.name, name) << s.preference; };
        // Sequences 0 and 65535 are the two ends of the 16-bit range; the set identifier must come
        // back unchanged.
        row("set identifier, sequence 0") << 0xc35a << 0 << false << true;
        row("set identifier, highest sequence") << 0xc35b << 65535 << false << true;
        // With no identifier set, only the sequence is checked.
        row("no identifier") << -1 << 7 << false << false;
    }
    // This row exists only for ping sockets. The ping must still succeed, but under a different
    // identifier than the one asked for.
    QTest::newRow("ping: identifier held by another socket") << Preference::PingSocketOnly << 0xc35c << 1 << true << false;
}

void TstIcmpEchoClient::identifier()
{
    QFETCH(Preference, preference);
    QFETCH(int, identifier);
    QFETCH(int, sequence);
    QFETCH(bool, identifierHeld);
    QFETCH(bool, identifierKept);

    // A ping socket's identifier is its port: hold one the way another program would.
    int holder = -1;
    if (identifierHeld) {
        // A ping socket bound to a port equal to the identifier holds that identifier.
        holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        QVERIFY(holder >= 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = htons(quint16(identifier));
        QVERIFY(::bind(holder, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0);
    }

    IcmpEchoClient client;
    client.setSocketPreference(preference);
    client.setHost(Host1);
    client.setReceiveTimeout(1000);
    client.setSequenceId(quint16(sequence));
    if (identifier >= 0)
        client.setIdentifier(quint16(identifier));
    const IcmpEchoResult r = client.ping();
    // The holder is closed before any check, so that a failing QVERIFY, which returns early, does
    // not leave it open.
    if (holder >= 0)
        ::close(holder);

    QVERIFY2(r.kind == IcmpEchoKind::EchoReply, qPrintable(describe(r)));
    QCOMPARE(r.sequenceId, quint16(sequence));
    if (identifierKept)
        QCOMPARE(r.identifier, quint16(identifier));
    else if (identifier >= 0)
        QVERIFY(r.identifier != quint16(identifier));
}

void TstIcmpEchoClient::concurrentClients_data()
{
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<bool>("sameIdentifier");

    // Every client sends the same sequence id and payload: only the identifier,
    // the socket and the address can tell the replies apart.
    QTest::newRow("ping sockets") << Preference::PingSocketOnly << false;
    QTest::newRow("ping sockets, one identifier asked for") << Preference::PingSocketOnly << true;
    QTest::newRow("raw sockets") << Preference::RawSocketOnly << false;
    QTest::newRow("raw sockets, one identifier") << Preference::RawSocketOnly << true;
}

void TstIcmpEchoClient::concurrentClients()
{
    QFETCH(Preference, preference);
    QFETCH(bool, sameIdentifier);

    using K = IcmpEchoKind;
    // The targets cover every outcome kind. All share sequence 1 and payload "ss" below, so
    // replies can only be matched by identifier, socket and address.
    std::vector<Target> targets = {
        {Host1, 0, K::EchoReply, Host1},
        {Host2, 0, K::EchoReply, Host2},
        {FarHost, 0, K::EchoReply, FarHost},
        {SlowHost, 0, K::EchoReply, SlowHost},
        {SilentHost, 0, K::TimedOut, QString()},
        {ErrorHost, 0, K::Error, ErrorHost},
        {RouterNoNeighbour, 0, K::Unreachable, Router},
        {BehindRouter, 1, K::TtlExceeded, Router},
        {NoRoute, 0, K::Unreachable, QString()},
    };
    // Fills the list up to 16 targets with manyHost(1) to manyHost(7).
    for (int i = 1; targets.size() < 16; ++i)
        targets.push_back({manyHost(i), 0, K::EchoReply, manyHost(i)});

    // Long enough for the slow host's reply, so SilentHost is the only time-out.
    const int timeoutMs = slowDelayMs() + 400;
    std::vector<IcmpEchoResult> results(targets.size());
    // Each thread sets up its client and then waits here until all 16 have arrived, so the pings
    // go out together.
    std::latch start(std::ptrdiff_t(targets.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // i is captured by value. Each thread writes only results[i], which is read after every
        // join.
        threads.emplace_back([&, i] {
            IcmpEchoClient client;
            client.setSocketPreference(preference);
            client.setHost(targets[i].host);
            client.setTtl(targets[i].ttl);
            client.setReceiveTimeout(timeoutMs);
            client.setSequenceId(1);
            client.setPayload("ss");
            if (sameIdentifier)
                client.setIdentifier(0x5a5a);
            start.arrive_and_wait();
            results[i] = client.ping();
        });
    }
    for (std::thread &t : threads)
        t.join();

    for (std::size_t i = 0; i < targets.size(); ++i) {
        const IcmpEchoResult &r = results[i];
        const QString what = targets[i].host + QStringLiteral(": ") + describe(r);
        QVERIFY2(r.kind == targets[i].kind, qPrintable(what));
        QVERIFY2(r.fromAddress == targets[i].from, qPrintable(what));
        QCOMPARE(r.socketKind, socketOf(preference));
        if (r.kind == K::EchoReply)
            QCOMPARE(r.bytesReceived, 10);
        if (targets[i].host == SlowHost)
            QVERIFY2(r.roundTripMs >= slowDelayMs(), qPrintable(what));
    }
}

void TstIcmpEchoClient::socketFallback_data()
{
    QTest::addColumn<bool>("noPingSockets");
    QTest::addColumn<bool>("noRawSockets");
    QTest::addColumn<Preference>("preference");
    QTest::addColumn<IcmpSocketKind>("used"); // None: unavailable

    using S = IcmpSocketKind;
    // Automatic falls back to whichever socket kind is left and reports None when both are
    // refused. A preference for one kind only does not fall back.
    QTest::newRow("ping sockets refused: raw socket") << true << false << Preference::Automatic << S::RawSocket;
    QTest::newRow("raw sockets refused: ping socket") << false << true << Preference::Automatic << S::PingSocket;
    QTest::newRow("both refused") << true << true << Preference::Automatic << S::None;
    QTest::newRow("ping socket only, refused") << true << false << Preference::PingSocketOnly << S::None;
    QTest::newRow("raw socket only, refused") << false << true << Preference::RawSocketOnly << S::None;
}

void TstIcmpEchoClient::socketFallback()
{
    QFETCH(bool, noPingSockets);
    QFETCH(bool, noRawSockets);
    QFETCH(Preference, preference);
    QFETCH(IcmpSocketKind, used);

    IcmpEchoResult r;
    // The client runs on a thread with restricted credentials. r is read only after runRestricted
    // has returned.
    const QString failure = runRestricted({noPingSockets, noRawSockets}, [&] {
        IcmpEchoClient client;
        client.setSocketPreference(preference);
        client.setHost(Host1);
        client.setReceiveTimeout(1000);
        r = client.ping();
    });
    // An empty failure text means the restriction itself took effect.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QCOMPARE(r.socketKind, used);
    if (used == IcmpSocketKind::None) {
        QVERIFY(r.socketUnavailable);
        QCOMPARE(r.kind, IcmpEchoKind::Error);
        // When no socket can be had, the error text names both the ping group sysctl and the raw
        // socket capability.
        QVERIFY2(r.errorText.contains(QLatin1String("net.ipv4.ping_group_range")), qPrintable(r.errorText));
        QVERIFY2(r.errorText.contains(QLatin1String("cap_net_raw")), qPrintable(r.errorText));
    } else {
        QVERIFY(!r.socketUnavailable);
        QVERIFY2(r.kind == IcmpEchoKind::EchoReply, qPrintable(describe(r)));
        QCOMPARE(r.fromAddress, Host1);
    }
}

CENTINEX_NET_TEST_MAIN(TstIcmpEchoClient)

#include "tst_icmpechoclient.moc"
