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
    void initTestCase();
    void rangeOverTheTestNetwork_data();
    void rangeOverTheTestNetwork();
    void routedHostHasNoMac();
    void portsFilterOnTheClientsAddress();
    void searchInMyNetwork();

private:
    // Runs a search to its end; returns the results by plain address.
    QHash<QString, RangeResult> run(RangeSearch &search, const RangeSearch::Request &request, int waitMs = 60000);
};

void TstSearchNet::initTestCase()
{
    // the expected sets hold the named machines too: without the DNS server they would be wrong
    const QString why = whyNoNames();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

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

void TstSearchNet::rangeOverTheTestNetwork_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("answeringList");   // the script's list of who answers there
    QTest::addColumn<bool>("onTheClientsLink");

    // answering, silent, slow, error-answering and absent hosts, the DNS server, the router
    QTest::newRow("client's subnet") << QStringLiteral("10.213.0.0") << QStringLiteral("10.213.0.253")
                                     << QStringLiteral("lan-answering") << true;
    // routed: the router's far side and the host behind it, the rest held by nobody
    QTest::newRow("behind the router") << QStringLiteral("10.213.8.0") << QStringLiteral("10.213.8.30")
                                       << QStringLiteral("routed-answering") << false;
    // routed over two routers: a whole /24 answering but its blackholed addresses
    QTest::newRow("routed /24 with blackholes") << QStringLiteral("10.213.12.0") << QStringLiteral("10.213.12.253")
                                                << QStringLiteral("lan24-answering") << false;
    // the first /24 of the silent range: the router drops everything, nobody has a name
    const QString silent = list(QStringLiteral("silent-range")).value(0).section(u'/', 0, 0);
    QTest::newRow("silent range") << silent << silent.section(u'.', 0, 2) + QStringLiteral(".253") << QString() << false;
}

// Every address of the range is pinged once and only those; found are the ones
// that answer and the ones with a name, as the script lists them: an answering
// one with its padded address and its response time, a named silent one as
// "No resuelve IP (...)". Host1's MAC is its interface's; a routed machine's MAC
// is not on this link: "Not available.".
void TstSearchNet::rangeOverTheTestNetwork()
{
    QFETCH(QString, initial);
    QFETCH(QString, final);
    QFETCH(QString, answeringList);
    QFETCH(bool, onTheClientsLink);
    QVERIFY2(!initial.isEmpty(), "the script wrote no silent range");
    const quint32 first = *parseDottedAddress(initial);
    const quint32 last = *parseDottedAddress(final);
    auto inRange = [first, last](const QString &a) {
        const std::optional<quint32> v = parseDottedAddress(a);
        return v && *v >= first && *v <= last;
    };
    QSet<QString> answering;
    if (!answeringList.isEmpty()) {
        const QStringList listed = list(answeringList);
        QVERIFY2(!listed.isEmpty(), qPrintable(QStringLiteral("the script wrote no list ") + answeringList));
        for (const QString &a : listed)
            if (inRange(a))
                answering.insert(a);
        QVERIFY(!answering.isEmpty());
    }
    const QHash<QString, QString> names = TestNetwork::names();
    QSet<QString> named;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (inRange(it.key()))
            named.insert(it.key());

    RecordingProbes rec;
    RangeSearch search;
    search.setProbes(rec.probes());
    search.setConnectedQuery([] { return true; });
    search.setThreadLimit([] { return 255; });
    search.setLauncherInterval(10);
    RangeSearch::Request request;
    request.boxes = boxesOf(initial, final);
    request.options.pingTimeout = 1000;
    const QHash<QString, RangeResult> found = run(search, request, 120000);

    QSet<QString> pinged;
    for (quint32 a : std::as_const(rec.pinged))
        pinged.insert(plain(a));
    QCOMPARE(quint32(rec.pinged.size()), last - first + 1);
    QCOMPARE(quint32(pinged.size()), last - first + 1);
    for (const QString &a : std::as_const(pinged))
        QVERIFY2(inRange(a), qPrintable(a));

    QCOMPARE(QSet<QString>(found.keyBegin(), found.keyEnd()), answering + named);
    for (const RangeResult &r : found) {
        const bool answers = answering.contains(r.address);
        QCOMPARE(r.answered, answers);
        QCOMPARE(r.shownAddress, answers ? padAddress(r.address) : RangeTexts::unansweredAddress(r.address));
        QCOMPARE(r.name, names.value(r.address, QStringLiteral("No Resuelve DNS")));
        QCOMPARE(r.ports, QStringLiteral("Option not selected in the search."));
        // the MAC address is read only for a machine that answered (the grid shows
        // "Not available." for an empty one); a routed one's is not on this link
        if (!answers)
            QCOMPARE(r.mac, QString());
        else if (!onTheClientsLink)
            QCOMPARE(r.mac, QStringLiteral("Not available."));
        if (!answers || !onTheClientsLink)
            QCOMPARE(r.manufacturerLine, QStringLiteral("Manufacturer: ---"));
    }
    if (onTheClientsLink) {
        QVERIFY(found.contains(Host1));
        const QString mac = hostMac(QStringLiteral("h1"));
        QVERIFY(!mac.isEmpty());
        QCOMPARE(found.value(Host1).mac, mac);
        QVERIFY(found.contains(SlowHost));
        QVERIFY(found.value(SlowHost).responseTime.toInt() >= slowDelayMs() - 5);
        QVERIFY(!found.contains(AbsentHost));
        QVERIFY(!found.contains(ErrorHost));   // a parameter problem is no echo reply
        // the silent host has a name: listed, but not as an answering machine
        QVERIFY(found.contains(SilentHost));
        QVERIFY(!found.value(SilentHost).answered);
    }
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
    // found: who answers on the client's subnet and who has a name there, as the script lists them
    QSet<QString> expectedFound;
    for (const QString &a : list(QStringLiteral("lan-answering")))
        expectedFound.insert(a);
    QVERIFY(expectedFound.contains(Host1));
    const QHash<QString, QString> names = TestNetwork::names();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (expectedPinged.contains(it.key()))
            expectedFound.insert(it.key());
    QCOMPARE(QSet<QString>(found.keyBegin(), found.keyEnd()), expectedFound);
    for (const RangeResult &r : found)
        QCOMPARE(r.name, names.value(r.address, QStringLiteral("No Resuelve DNS")));
}

CENTINEX_NET_TEST_MAIN(TstSearchNet)
#include "tst_searchnet.moc"
