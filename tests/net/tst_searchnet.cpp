// The range search inside the test network: real pings, name lookups, port
// probes and MAC lookups, from the client namespace to the test hosts only.
#include "discovery/rangesearch.h"
#include "model/address.h"
#include "net/localhost.h"
#include "testnetwork.h"

#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

#include <mutex>

using namespace TestNetwork;

namespace {

QString plain(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

// The real probes, with every address a ping went to written down.
struct RecordingProbes {
    std::mutex mutex;
    QList<quint32> pinged;

    RangeProbes probes()
    {
        RangeProbes p = RangeProbes::system();
        auto ping = p.ping;
        p.ping = [this, ping](quint32 a, int timeout, quint16 sequence) {
            {
                std::lock_guard lock(mutex);
                pinged << a;
            }
            return ping(a, timeout, sequence);
        };
        return p;
    }
};

// The hardware address of a test host's interface, read inside its namespace.
QString hostMac(const QString &hostNamespace)
{
    const QString prefix = qEnvironmentVariable("CNX_TESTNET_PREFIX", QStringLiteral("cnx-"));
    QProcess p;
    p.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), prefix + hostNamespace,
                                   QStringLiteral("cat"), QStringLiteral("/sys/class/net/eth0/address")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toUpper();
}

QStringList boxesOf(const QString &initial, const QString &final)
{
    return initial.split(u'.') + final.split(u'.');
}

} // namespace

class TstSearchNet : public QObject
{
    Q_OBJECT

private slots:
    void rangeOverTheTestHosts();
    void routedHostHasNoMac();
    void portsFilterOnTheClientsAddress();
    void searchInMyNetwork();

private:
    // Runs a search to its end; returns the results by plain address.
    QHash<QString, RangeResult> run(RangeSearch &search, const RangeSearch::Request &request, int waitMs = 60000);
};

QHash<QString, RangeResult> TstSearchNet::run(RangeSearch &search, const RangeSearch::Request &request, int waitMs)
{
    QSignalSpy ended(&search, &RangeSearch::searchEnded);
    const QString refusal = search.analyze(request);
    if (!refusal.isEmpty())
        qWarning("refused: %s", qPrintable(refusal));
    if (ended.isEmpty() && !ended.wait(waitMs))
        qWarning("the search did not end");
    QHash<QString, RangeResult> byAddress;
    for (const RangeResult &r : search.results())
        byAddress.insert(r.address, r);
    return byAddress;
}

// Answering, silent, slow, error-answering and absent addresses in one range:
// found are the ones that answer an echo request, with their padded address and
// (on the client's subnet) their MAC address.
void TstSearchNet::rangeOverTheTestHosts()
{
    RecordingProbes rec;
    RangeSearch search;
    search.setProbes(rec.probes());
    search.setConnectedQuery([] { return true; });
    search.setThreadLimit([] { return 255; });
    search.setLauncherInterval(10);
    RangeSearch::Request request;
    request.boxes = boxesOf(QStringLiteral("10.213.0.10"), QStringLiteral("10.213.0.24"));
    request.options.pingTimeout = 1000;
    const QHash<QString, RangeResult> found = run(search, request);
    QCOMPARE(rec.pinged.size(), 15);
    for (quint32 a : std::as_const(rec.pinged))
        QVERIFY2(plain(a).startsWith(QStringLiteral("10.213.0.")), qPrintable(plain(a)));

    const QSet<QString> expected{Host1, Host2, SlowHost};
    QCOMPARE(QSet<QString>(found.keyBegin(), found.keyEnd()), expected);
    QVERIFY(!found.contains(SilentHost));
    QVERIFY(!found.contains(ErrorHost));   // a parameter problem is no echo reply
    QVERIFY(!found.contains(AbsentHost));
    const RangeResult &h1 = found.value(Host1);
    QVERIFY(h1.answered);
    QCOMPARE(h1.shownAddress, QStringLiteral("010.213.000.011"));
    QCOMPARE(h1.name, QStringLiteral("No Resuelve DNS"));
    QCOMPARE(h1.ports, QStringLiteral("Option not selected in the search."));
    const QString mac = hostMac(QStringLiteral("h1"));
    QVERIFY(!mac.isEmpty());
    QCOMPARE(h1.mac, mac);
    QVERIFY(found.value(SlowHost).responseTime.toInt() >= slowDelayMs() - 5);
}

// A machine behind the router answers, but its MAC address is not on this link.
void TstSearchNet::routedHostHasNoMac()
{
    RangeSearch search;
    search.setConnectedQuery([] { return true; });
    search.setLauncherInterval(10);
    RangeSearch::Request request;
    request.boxes = boxesOf(FarHost, BehindRouter);
    request.options.pingTimeout = 1000;
    const QHash<QString, RangeResult> found = run(search, request);
    QCOMPARE(found.size(), 1);
    QVERIFY(found.contains(FarHost));
    QCOMPARE(found.value(FarHost).mac, QStringLiteral("Not available."));
    QCOMPARE(found.value(FarHost).manufacturerLine, QStringLiteral("Manufacturer: ---"));
}

// The ports filter against listeners on the client's own address: the open TCP
// port and the silent UDP port are listed, a machine without them is dropped.
void TstSearchNet::portsFilterOnTheClientsAddress()
{
    QTcpServer tcp;
    QVERIFY(tcp.listen(QHostAddress(Client), 0));
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress(Client), 0));
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress(Client), 0));
    const quint16 closedPort = gone.serverPort();
    gone.close();

    RangeSearch search;
    search.setConnectedQuery([] { return true; });
    search.setLauncherInterval(10);
    RangeSearch::Request request;
    request.boxes = boxesOf(Client, Client);
    request.options.pingTimeout = 1000;
    request.options.portsOn = true;
    request.options.tcp = true;
    request.options.udp = true;
    request.options.udpTimeout = 300;
    request.options.ports = {closedPort, tcp.serverPort(), udp.localPort()};
    QHash<QString, RangeResult> found = run(search, request);
    QCOMPARE(found.size(), 1);
    // the TCP listener's port is not held over UDP (port-unreachable: closed), and
    // the UDP socket's port not over TCP; the closed port is neither
    const QString expected = QStringLiteral("TCP%1 UDP%2 ").arg(tcp.serverPort()).arg(udp.localPort());
    QCOMPARE(found.value(Client).ports, expected);

    // with only the closed port asked for, the machine is not listed
    request.options.ports = {closedPort};
    found = run(search, request);
    QVERIFY(found.isEmpty());
}

// This computer's networks are the client namespace's one address: its whole
// last-octet range is searched, nothing else.
void TstSearchNet::searchInMyNetwork()
{
    QStringList own;
    for (const QHostAddress &a : localIPv4Addresses())
        own << a.toString();
    QCOMPARE(own, QStringList{Client});

    RecordingProbes rec;
    RangeSearch search;
    search.setProbes(rec.probes());
    search.setConnectedQuery([] { return true; });
    search.setLauncherInterval(10);
    RangeSearch::Request request;
    request.networks = own;
    request.boxes = boxesOf(Host1, Host1);   // not used in network mode
    request.options.pingTimeout = 1000;
    request.options.nameRequired = true;    // switched off in network mode
    const QHash<QString, RangeResult> found = run(search, request, 120000);
    QCOMPARE(rec.pinged.size(), 255);
    QSet<QString> pinged;
    for (quint32 a : std::as_const(rec.pinged))
        pinged.insert(plain(a));
    QSet<QString> expectedPinged;
    for (int i = 0; i <= 254; ++i)
        expectedPinged.insert(QStringLiteral("10.213.0.%1").arg(i));
    QCOMPARE(pinged, expectedPinged);
    const QSet<QString> expectedFound{Router, Client, Host1, Host2, SlowHost};
    QCOMPARE(QSet<QString>(found.keyBegin(), found.keyEnd()), expectedFound);
}

CENTINEX_NET_TEST_MAIN(TstSearchNet)
#include "tst_searchnet.moc"
