// The port checker inside the test network: real TCP connects and UDP probes
// from the client namespace to the ports host and the black hole only.
#include "model/project.h"
#include "model/tico.h"
#include "ports/portchecker.h"
#include "ports/portknowledgebase.h"
#include "testnetwork.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <sys/resource.h>

using namespace TestNetwork;

namespace {

const QString PortsHost = QStringLiteral("010.213.000.030");
const QString BlackHole = QStringLiteral("010.213.000.098");

struct Fixture {
    Project project;
    PortKnowledgeBase table;
    std::unique_ptr<PortChecker> checker;
    QStringList logged;

    explicit Fixture(int limit = 150)
    {
        project.settings.portCheckThreadLimit = limit;
        project.createNode(40, 40);   // the local machine
        checker = std::make_unique<PortChecker>(project, &table);
        checker->setConnectedQuery([] { return true; });
        checker->setRefusalLogger([this](const QString &line) { logged << line; });
    }
    PortScanNode addNode(const QString &address)
    {
        const int id = project.createNode(100 + 60 * project.icos.size(), 100);
        project.node(id)->addressLabel = address;
        return {id, project.node(id)->serial};
    }
    bool waitIdle(const PortScanNode &n, int ms)
    {
        return QTest::qWaitFor([&] { return !checker->state(n).running; }, ms);
    }
};

// The entries a list of the script gives, within [from, to].
QStringList expected(const QString &prefix, const QStringList &lists, int from, int to)
{
    QList<int> ports;
    for (const QString &name : lists)
        for (const QString &line : list(name))
            if (const int p = line.toInt(); p >= from && p <= to)
                ports << p;
    std::sort(ports.begin(), ports.end());
    QStringList out;
    for (int p : ports)
        out << prefix + QString::number(p);
    return out;
}

QStringList sorted(QStringList entries)
{
    std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return a.mid(4).toInt() < b.mid(4).toInt();
    });
    return entries;
}

} // namespace

class TstPortsNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tcpGivesTheExactSet_data();
    void tcpGivesTheExactSet();
    void udpListedAndUnlisted();
    void stopWithConnectsPendingToTheBlackHole();
    void closingMidScanLeavesNoWorker();
    void lowDescriptorLimitStillGivesTheExactSet();
};

void TstPortsNet::initTestCase()
{
    if (list(QStringLiteral("ports-tcp")).isEmpty())
        QSKIP("the test network has no ports host (tools/testnet.sh up again)");
}

void TstPortsNet::tcpGivesTheExactSet_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("0-1100") << 0 << 1100;
    QTest::newRow("8000-8100") << 8000 << 8100;
    QTest::newRow("one port 31337") << 31337 << 31337;
}

void TstPortsNet::tcpGivesTheExactSet()
{
    QFETCH(int, from);
    QFETCH(int, to);
    Fixture f;
    const PortScanNode n = f.addNode(PortsHost);
    QVERIFY(!f.checker->start(n, QString::number(from), QString::number(to), true, false, QString()));
    QVERIFY(f.waitIdle(n, 60000));
    QCOMPARE(sorted(f.project.node(n.index)->openPorts), expected(QStringLiteral("TCP "), {QStringLiteral("ports-tcp")}, from, to));
    QCOMPARE(f.checker->state(n).finished, to - from + 1);
}

void TstPortsNet::udpListedAndUnlisted()
{
    Fixture f;
    const PortScanNode n = f.addNode(PortsHost);
    // echoing and silent bound ports are listed; every other port answers port-unreachable
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("1100"), false, true, QStringLiteral("300")));
    QVERIFY(f.waitIdle(n, 60000));
    QCOMPARE(sorted(f.project.node(n.index)->openPorts),
             expected(QStringLiteral("UDP "), {QStringLiteral("ports-udp-echo"), QStringLiteral("ports-udp-silent")}, 1, 1100));
}

void TstPortsNet::stopWithConnectsPendingToTheBlackHole()
{
    Fixture f(150);
    const PortScanNode n = f.addNode(BlackHole);
    QSignalSpy idle(f.checker.get(), &PortScanner::idle);
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("1000"), true, false, QString()));
    QVERIFY(QTest::qWaitFor([&] { return f.checker->runningCount() == 150; }, 10000));
    QTest::qWait(200);
    QCOMPARE(f.project.node(n.index)->portScanFinished, 0);   // nothing answers the black hole
    QElapsedTimer t;
    t.start();
    f.checker->stop(n);
    QVERIFY(f.checker->state(n).stopping);
    // a liveness bound, far below the connect deadline: not a speed goal
    QVERIFY(idle.wait(5000));
    qInfo("stop with 150 connects pending: idle after %lld ms", t.elapsed());
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(f.checker->runningCount(), 0);
    QVERIFY(f.project.node(n.index)->openPorts.isEmpty());
    QVERIFY(!f.project.node(n.index)->portScanRunning);
}

void TstPortsNet::closingMidScanLeavesNoWorker()
{
    Fixture f(150);
    const PortScanNode a = f.addNode(BlackHole);
    const PortScanNode b = f.addNode(PortsHost);
    QVERIFY(!f.checker->start(a, QStringLiteral("1"), QStringLiteral("1000"), true, false, QString()));
    QVERIFY(!f.checker->start(b, QStringLiteral("1"), QStringLiteral("2000"), false, true, QStringLiteral("5000")));
    QVERIFY(QTest::qWaitFor([&] { return f.checker->runningCount() == 150; }, 10000));
    QElapsedTimer t;
    t.start();
    // the program closes: every check is woken and waited for
    QVERIFY(f.checker->shutDown(5000));
    qInfo("closing with 150 checks running: done after %lld ms", t.elapsed());
    QVERIFY(!f.project.node(a.index)->portScanRunning);
    QVERIFY(!f.project.node(b.index)->portScanRunning);
    f.checker.reset();
    QVERIFY(f.project.closeProject());
}

void TstPortsNet::lowDescriptorLimitStillGivesTheExactSet()
{
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &before), 0);
    Fixture f(150);
    const PortScanNode hole = f.addNode(BlackHole);
    const PortScanNode n = f.addNode(PortsHost);
    QSignalSpy refused(f.checker.get(), &PortChecker::scanRefused);
    // few descriptors: the black hole's pending connects hold most of them, so many
    // checks of the ports host are refused a socket and must be tried again
    rlimit low = before;
    low.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
    bool started = !f.checker->start(hole, QStringLiteral("1"), QStringLiteral("200"), true, false, QString());
    started = started && QTest::qWaitFor([&] { return !f.logged.isEmpty(); }, 10000);
    started = started && !f.checker->start(n, QStringLiteral("0"), QStringLiteral("1100"), true, false, QString());
    const bool done = started && f.waitIdle(n, 120000);
    f.checker->stop(hole);
    const bool holeDone = f.waitIdle(hole, 5000);
    setrlimit(RLIMIT_NOFILE, &before);
    QVERIFY(started);
    QVERIFY(done);
    QVERIFY(holeDone);
    QCOMPARE(refused.count(), 0);
    QVERIFY(f.logged.size() >= 1);   // once per scan that met a refusal
    QVERIFY2(f.logged.first().contains(QStringLiteral("Too many open files")), qPrintable(f.logged.first()));
    QCOMPARE(sorted(f.project.node(n.index)->openPorts), expected(QStringLiteral("TCP "), {QStringLiteral("ports-tcp")}, 0, 1100));
    QCOMPARE(f.checker->state(n).finished, 1101);
    qInfo("refusal lines logged: %lld", qlonglong(f.logged.size()));
}

CENTINEX_NET_TEST_MAIN(TstPortsNet)
#include "tst_portsnet.moc"
