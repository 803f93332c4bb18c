// The port checker with probes the test holds and releases: no socket is opened.
#include "model/project.h"
#include "model/tico.h"
#include "ports/portchecker.h"
#include "ports/portknowledgebase.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Stands in for the socket probes: records every call, holds it until the test
// releases it (or its scan's stop wakes it), then answers as configured.
struct Gate {
    // One probe call as the gate saw it, kept in arrival order.
    struct Call {
        bool udp;
        int port;
        quint32 address;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;                  // calls pass without being held
    int releases = 0;                  // held calls that may pass
    // The number of calls waiting in the gate now; peakHolding keeps the highest value it reached.
    int holding = 0;
    int peakHolding = 0;
    // Counts calls inside probe, held or not; peakActive shows how many ran at once.
    int active = 0;
    int peakActive = 0;
    // When set, held calls wait for a release or openAll even after their scan's cancel flag is
    // raised.
    bool ignoreCancel = false;
    std::vector<Call> calls;
    std::map<std::pair<bool, int>, PortState> answers;   // (udp, port) -> state; Closed otherwise
    std::map<std::pair<bool, int>, int> refusals;        // (udp, port) -> times to answer EMFILE

    // Records the call and, while the gate is closed, holds it until a release, openAll or the
    // cancel flag. A cancelled call returns NotTested at once. Any other call then serves its
    // pending EMFILE refusals, and after those its configured answer or Closed.
    PortProbeResult probe(bool udp, quint32 address, int port, const std::atomic<bool> &cancel)
    {
        std::unique_lock lock(mutex);
        calls.push_back({udp, port, address});
        peakActive = std::max(peakActive, ++active);
        if (!open) {
            peakHolding = std::max(peakHolding, ++holding);
            // Wakes anyone waiting on the condition, though held() and the tests poll rather than
            // wait.
            changed.notify_all();
            // The wait is bounded at 5 ms because the cancel flag is raised outside this mutex and
            // does not notify the condition, so it is polled.
            while (releases == 0 && !open && (ignoreCancel || !cancel.load()))
                changed.wait_for(lock, std::chrono::milliseconds(5));
            --holding;
            // Each released call uses up one release, so release(n) lets exactly n held calls
            // through.
            if (releases > 0)
                --releases;
            else if (!open && cancel.load()) {
                --active;
                // Unlike the refusal result below, this one carries no error and sets its last
                // field.
                return {PortState::NotTested, 0, true};
            }
        }
        --active;
        // std::map's operator[] inserts a zero count for a key that has none, so ports without
        // refusals fall through to the answers.
        if (int &left = refusals[{udp, port}]; left > 0) {
            --left;
            return {PortState::NotTested, EMFILE, false};
        }
        const auto it = answers.find({udp, port});
        return {it == answers.end() ? PortState::Closed : it->second, 0, false};
    }
    // Lets n held calls pass; calls that arrive later still hold unless the gate is open.
    void release(int n)
    {
        std::lock_guard lock(mutex);
        releases += n;
        changed.notify_all();
    }
    void openAll()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int held()
    {
        std::lock_guard lock(mutex);
        return holding;
    }
    // Returns a copy made under the lock, so the caller can read it while probes keep recording.
    std::vector<Call> recorded()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Both probes capture this, so the Gate has to outlive every probe the checker runs; the UDP
    // probe ignores its int argument.
    PortProbeSet probes()
    {
        PortProbeSet set;
        set.tcp = [this](quint32 a, quint16 p, const std::atomic<bool> &c) { return probe(false, a, p, c); };
        set.udp = [this](quint32 a, quint16 p, int, const std::atomic<bool> &c) { return probe(true, a, p, c); };
        return set;
    }
};

struct Fixture {
    Project project;
    PortKnowledgeBase table;
    Gate gate;
    std::unique_ptr<PortChecker> checker;
    // The checker reads this through the connected query; a test sets it to false to act as
    // offline.
    bool connected = true;
    QStringList logged;

    explicit Fixture(int limit = 150)
    {
        // The thread limit is set before the checker is constructed.
        project.settings.portCheckThreadLimit = limit;
        checker = std::make_unique<PortChecker>(project, &table);
        checker->setProbes(gate.probes());
        checker->setConnectedQuery([this] { return connected; });
        checker->setRefusalLogger([this](const QString &line) { logged << line; });
        // The local machine is made only when the project has no slots yet, so it takes index 0.
        if (project.icos.size() == 0)
            project.createNode(40, 40);   // the local machine
    }
    // Opening the gate first lets every held probe return, so none is still waiting when the
    // checker is destroyed.
    ~Fixture()
    {
        gate.openAll();
        checker.reset();
    }
    PortScanNode addNode(const QString &address)
    {
        // Each node is placed 60 further right per existing slot, so the nodes do not share a
        // position.
        const int id = project.createNode(100 + 60 * project.icos.size(), 100);
        Tico *n = project.node(id);
        n->addressLabel = address;
        // The serial goes with the index, so a scan is tied to this node and not just to the slot.
        return {id, n->serial};
    }
    Tico *node(const PortScanNode &n) { return project.node(n.index); }
    // qWaitFor processes events while it polls, which lets the checker's queued work run.
    bool waitIdle(const PortScanNode &n, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return !checker->state(n).running; }, ms);
    }
};

} // namespace

class TstPortChecker : public QObject
{
    Q_OBJECT

private slots:
    void limitOneTestsInAscendingOrder();
    void tcpBeforeUdp();
    void twoMachinesShareTheLimit();
    void stopMidScanThenCloseAndDelete();
    void startRefusals_data();
    void startRefusals();
    void addressCopiedAtStart();
    void resultsAfterShutDownAreDropped();
    void refusedSocketIsRetried();
    void refusalWithNothingRunningStopsTheScan();
    void refusedThreadIsRetriedOrStops();
    void updatesAreCoalesced();
};

void TstPortChecker::limitOneTestsInAscendingOrder()
{
    // A limit of 1 lets only one check run at a time.
    Fixture f(1);
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    f.gate.answers[{false, 11}] = PortState::Open;
    f.gate.answers[{false, 13}] = PortState::Open;
    QSignalSpy idle(f.checker.get(), &PortScanner::idle);
    // start returns an empty optional when it accepts the scan; 10 to 14 inclusive gives the five
    // ports counted below.
    QVERIFY(!f.checker->start(n, QStringLiteral("10"), QStringLiteral("14"), true, false, QStringLiteral("5000")));
    QVERIFY(f.node(n)->portScanRunning);
    QCOMPARE(f.node(n)->portScanTotal, 5);
    QVERIFY(f.waitIdle(n));
    QCOMPARE(idle.count(), 1);
    QList<int> order;
    for (const Gate::Call &c : f.gate.recorded())
        order << c.port;
    // With one check at a time, the ports are tried in ascending order.
    QCOMPARE(order, (QList<int>{10, 11, 12, 13, 14}));
    QCOMPARE(f.gate.peakActive, 1);
    QCOMPARE(f.checker->peakRunning(), 1);
    // Open ports are listed as "TCP n" in the order they were found.
    QCOMPARE(f.node(n)->openPorts, (QStringList{QStringLiteral("TCP 11"), QStringLiteral("TCP 13")}));
    // a complete scan ends cleanly: the node is idle, its workers' list empty
    QVERIFY(!f.node(n)->portScanRunning);
    QVERIFY(f.node(n)->portThreads.isEmpty());
    QCOMPARE(f.node(n)->scanFrame, 0);
    const PortScanState s = f.checker->state(n);
    QCOMPARE(s.finished, 5);
    QCOMPARE(s.started, 5);
    QCOMPARE(f.checker->runningCount(), 0);
}

void TstPortChecker::tcpBeforeUdp()
{
    // Ports 7 and 8 over both protocols make four checks, which fits within the limit of 4.
    Fixture f(4);
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    f.gate.answers[{false, 7}] = PortState::Open;
    f.gate.answers[{true, 7}] = PortState::Open;
    f.gate.answers[{true, 8}] = PortState::Open;
    QVERIFY(!f.checker->start(n, QStringLiteral("7"), QStringLiteral("8"), true, true, QStringLiteral("200")));
    QVERIFY(f.waitIdle(n));
    const QStringList found = f.node(n)->openPorts;
    QVERIFY(found.indexOf(QStringLiteral("TCP 7")) >= 0);
    QVERIFY(found.indexOf(QStringLiteral("TCP 7")) < found.indexOf(QStringLiteral("UDP 7")));
    QVERIFY(found.contains(QStringLiteral("UDP 8")));
    QVERIFY(!found.contains(QStringLiteral("TCP 8")));
    // For each port, the TCP call must come before the UDP call in the recorded order.
    for (int port : {7, 8}) {
        int tcpAt = -1, udpAt = -1, i = 0;
        for (const Gate::Call &c : f.gate.recorded()) {
            if (c.port == port)
                (c.udp ? udpAt : tcpAt) = i;
            ++i;
        }
        QVERIFY(tcpAt >= 0 && udpAt > tcpAt);
    }
}

void TstPortChecker::twoMachinesShareTheLimit()
{
    Fixture f(3);
    // With the gate closed every probe holds, so the running count stays visible.
    f.gate.open = false;
    const PortScanNode a = f.addNode(QStringLiteral("010.213.000.030"));
    const PortScanNode b = f.addNode(QStringLiteral("010.213.000.031"));
    QVERIFY(!f.checker->start(a, QStringLiteral("1"), QStringLiteral("10"), true, false, QString()));
    QVERIFY(!f.checker->start(b, QStringLiteral("1"), QStringLiteral("10"), true, false, QString()));
    // The two scans of 10 ports each share the one limit of 3.
    QVERIFY(QTest::qWaitFor([&] { return f.gate.held() == 3; }, 5000));
    QTest::qWait(30);   // launchers tick on; nothing more may start
    QCOMPARE(f.gate.held(), 3);
    QCOMPARE(f.checker->runningCount(), 3);
    QCOMPARE(f.checker->state(a).started + f.checker->state(b).started, 3);
    f.gate.openAll();
    QVERIFY(f.waitIdle(a));
    QVERIFY(f.waitIdle(b));
    QCOMPARE(f.gate.peakHolding, 3);
    QCOMPARE(f.checker->peakRunning(), 3);
    // Once the gate opens, both scans finish all 10 of their ports.
    QCOMPARE(f.checker->state(a).finished, 10);
    QCOMPARE(f.checker->state(b).finished, 10);
}

void TstPortChecker::stopMidScanThenCloseAndDelete()
{
    Fixture f(5);
    f.gate.open = false;
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    QSignalSpy idle(f.checker.get(), &PortScanner::idle);
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("100"), true, false, QString()));
    // All five slots of the limit are held when stop is called.
    QVERIFY(QTest::qWaitFor([&] { return f.gate.held() == 5; }, 5000));
    // stop only raises the flag and returns, which the state checks below show.
    f.checker->stop(n);
    // a state, not a wait: the call returned with the checks still held
    PortScanState s = f.checker->state(n);
    QVERIFY(s.running);
    QVERIFY(s.stopping);
    QCOMPARE(idle.count(), 0);
    QVERIFY(f.node(n)->portScanRunning);
    QVERIFY(!f.project.closeProject());   // refused while the scan is still ending
    // the held checks are woken by the scan's stop flag
    QVERIFY(idle.wait(5000));
    s = f.checker->state(n);
    QVERIFY(!s.running);
    // Only the five checks held at the stop were ever started out of the 100 ports.
    QCOMPARE(s.started, 5);
    QCOMPARE(f.checker->runningCount(), 0);
    QVERIFY(!f.node(n)->portScanRunning);
    QVERIFY(f.node(n)->openPorts.isEmpty());
    const size_t callsAtStop = f.gate.recorded().size();
    QTest::qWait(30);
    QCOMPARE(f.gate.recorded().size(), callsAtStop);   // nothing started after the stop
    // then close and delete: the checker goes, the machine and the project can go
    f.checker.reset();
    QVERIFY(f.project.deleteNode(n.index));
    QVERIFY(f.project.closeProject());
}

void TstPortChecker::startRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("refusal");   // empty: accepted

    const QString ip = QStringLiteral("010.213.000.030");
    const QString address = PortChecker::incorrectAddressText();
    const QString numeric = PortChecker::notNumericText();
    const QString reversed = PortChecker::reversedText();
    const QString timeout = PortChecker::udpTimeOutText();
    const QString offline = PortChecker::notConnectedText();
    // A node with no address is refused with the incorrect-address text.
    QTest::newRow("no address") << NoAddressText << "1" << "2" << false << "5000" << true << address;
    QTest::newRow("loopback address") << "127.000.000.001" << "1" << "2" << false << "5000" << true << address;
    QTest::newRow("empty from") << ip << "" << "2" << false << "5000" << true << numeric;
    QTest::newRow("text to") << ip << "1" << "x" << false << "5000" << true << numeric;
    QTest::newRow("blank inside") << ip << " 1" << "2" << false << "5000" << true << numeric;
    // 65536 is one past the highest port.
    QTest::newRow("to above 65535") << ip << "1" << "65536" << false << "5000" << true << numeric;
    QTest::newRow("negative from") << ip << "-1" << "2" << false << "5000" << true << numeric;
    // This row has three faults at once: a non-numeric from, an empty UDP time-out and no network.
    // Only the numeric text comes back, so that check comes first.
    QTest::newRow("bad interval before bad address") << ip << "x" << "1" << true << "" << false << numeric;
    QTest::newRow("reversed") << ip << "10" << "9" << false << "5000" << true << reversed;
    // The reversed range is reported ahead of the bad time-out.
    QTest::newRow("reversed before bad time-out") << ip << "10" << "9" << true << "0" << true << reversed;
    QTest::newRow("time-out empty") << ip << "1" << "2" << true << "" << true << timeout;
    QTest::newRow("time-out -1") << ip << "1" << "2" << true << "-1" << true << timeout;
    QTest::newRow("time-out blank 50") << ip << "1" << "2" << true << " 50" << true << timeout;
    QTest::newRow("time-out 0") << ip << "1" << "2" << true << "0" << true << timeout;
    QTest::newRow("time-out 100000") << ip << "1" << "2" << true << "100000" << true << timeout;
    // The time-out is not checked when UDP is off.
    QTest::newRow("time-out ignored without UDP") << ip << "1" << "2" << false << "" << true << "";
    // 1 and 99999 are accepted, while 0 and 100000 are refused above.
    QTest::newRow("time-out 1") << ip << "1" << "2" << true << "1" << true << "";
    QTest::newRow("time-out 99999") << ip << "1" << "2" << true << "99999" << true << "";
    // Port 0 is accepted, and so is a range of one port.
    QTest::newRow("one port 0") << ip << "0" << "0" << false << "5000" << true << "";
    QTest::newRow("from equal to") << ip << "65535" << "65535" << false << "5000" << true << "";
    // A remote machine is refused while offline; addressCopiedAtStart shows that the local machine
    // is not.
    QTest::newRow("remote while offline") << ip << "1" << "2" << false << "5000" << false << offline;
}

void TstPortChecker::startRefusals()
{
    QFETCH(QString, address);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, udp);
    QFETCH(QString, timeout);
    QFETCH(bool, connected);
    QFETCH(QString, refusal);
    Fixture f;
    f.connected = connected;
    const PortScanNode n = f.addNode(address);
    // A refusal comes back as the text to show; acceptance comes back as an empty optional.
    const std::optional<QString> result = f.checker->start(n, from, to, true, udp, timeout);
    if (refusal.isEmpty()) {
        QVERIFY(!result);
        QVERIFY(f.node(n)->portScanRunning);
        QCOMPARE(f.node(n)->portRangeFrom, from);
        QVERIFY(f.waitIdle(n));
        return;
    }
    QVERIFY(result);
    QCOMPARE(*result, refusal);
    // a refused start changes nothing
    QVERIFY(!f.node(n)->portScanRunning);
    // The state stays equal to a default PortScanState.
    QCOMPARE(f.checker->state(n), PortScanState{});
    // A refused start leaves the node's from field at its value of "0" rather than storing the one
    // it was given.
    QCOMPARE(f.node(n)->portRangeFrom, QStringLiteral("0"));
    // A short wait gives any wrongly started check time to reach the gate.
    QTest::qWait(5);
    QVERIFY(f.gate.recorded().empty());
}

void TstPortChecker::addressCopiedAtStart()
{
    Fixture f(1);
    f.gate.open = false;
    // the local machine scans without a network; its address is copied all the same
    f.connected = false;
    Tico *local = f.project.localNode();
    local->addressLabel = QStringLiteral("010.213.000.030");
    // The local machine is addressed by its index and serial like any other node.
    const PortScanNode n{f.project.localNodeIndex, local->serial};
    QVERIFY(!f.checker->start(n, QStringLiteral("5"), QStringLiteral("6"), true, false, QString()));
    local->addressLabel = QStringLiteral("010.213.000.099");   // applied mid-scan
    f.gate.openAll();
    QVERIFY(f.waitIdle(n));
    const auto calls = f.gate.recorded();
    // Ports 5 and 6 make two calls.
    QCOMPARE(calls.size(), size_t(2));
    for (const Gate::Call &c : calls)
        QCOMPARE(c.address, quint32(0x0AD5001E));
}

void TstPortChecker::resultsAfterShutDownAreDropped()
{
    Fixture f(2);
    f.gate.open = false;
    f.gate.ignoreCancel = true;   // a probe stuck past the stop
    f.gate.answers[{false, 1}] = PortState::Open;
    f.gate.answers[{false, 2}] = PortState::Open;
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    QSignalSpy found(f.checker.get(), &PortScanner::portFound);
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("2"), true, false, QString()));
    QVERIFY(QTest::qWaitFor([&] { return f.gate.held() == 2; }, 5000));
    // shutDown returns false when checks are still stuck after its 50 ms wait.
    QVERIFY(!f.checker->shutDown(50));   // the stuck checks are left behind
    QVERIFY(!f.node(n)->portScanRunning);
    // The stuck checks now finish with Open answers, after the shutdown.
    f.gate.release(2);
    QVERIFY(QTest::qWaitFor([&] { return f.gate.held() == 0; }, 5000));
    QTest::qWait(100);
    // None of those late results reaches portFound or the node.
    QCOMPARE(found.count(), 0);
    QVERIFY(f.node(n)->openPorts.isEmpty());
    QVERIFY(!f.checker->state(n).running);
}

void TstPortChecker::refusedSocketIsRetried()
{
    Fixture f(3);
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    f.gate.open = false;
    // Port 2 is refused a socket once, then answers Open.
    f.gate.refusals[{false, 2}] = 1;
    f.gate.answers[{false, 2}] = PortState::Open;
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("6"), true, false, QString()));
    // The three held checks are ports 1, 2 and 3.
    QVERIFY(QTest::qWaitFor([&] { return f.gate.held() == 3; }, 5000));
    f.gate.release(3);   // 1 and 3 end, 2 is refused a socket while others run
    f.gate.openAll();
    QVERIFY(f.waitIdle(n));
    int triesOf2 = 0;
    for (const Gate::Call &c : f.gate.recorded())
        triesOf2 += c.port == 2;
    // Port 2 is tried twice: the refused try and the retry.
    QCOMPARE(triesOf2, 2);
    QCOMPARE(f.node(n)->openPorts, QStringList{QStringLiteral("TCP 2")});
    QCOMPARE(f.checker->state(n).finished, 6);
    // The refusal is logged once.
    QCOMPARE(f.logged.size(), 1);
    QVERIFY2(f.logged.first().contains(QStringLiteral("Too many open files")), qPrintable(f.logged.first()));
}

void TstPortChecker::refusalWithNothingRunningStopsTheScan()
{
    // With a limit of 1 nothing else runs, so a refusal has no running check to wait for.
    Fixture f(1);
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    f.gate.answers[{false, 3}] = PortState::Open;
    // Port 5 keeps being refused more times than the scan tries it.
    f.gate.refusals[{false, 5}] = 1000;
    QSignalSpy refused(f.checker.get(), &PortChecker::scanRefused);
    QVERIFY(!f.checker->start(n, QStringLiteral("3"), QStringLiteral("9"), true, false, QString()));
    QVERIFY(f.waitIdle(n));
    QCOMPARE(refused.count(), 1);
    // The refusal text is the second argument of the signal.
    const QString text = refused.first().at(1).toString();
    QVERIFY2(text.contains(QStringLiteral("Too many open files")), qPrintable(text));
    // The text names the range left untested, from the refused port to the end.
    QVERIFY2(text.contains(QStringLiteral("5-9")), qPrintable(text));
    // found ports stay; the scan is not stuck
    QCOMPARE(f.node(n)->openPorts, QStringList{QStringLiteral("TCP 3")});
    QVERIFY(!f.node(n)->portScanRunning);
    QCOMPARE(f.checker->runningCount(), 0);
}

void TstPortChecker::refusedThreadIsRetriedOrStops()
{
    // while others run, a refused thread leaves its port at the queue's head
    {
        Fixture f(2);
        int starts = 0;
        // The thread starter is replaced so the second thread start fails; the other starts launch
        // normally.
        f.checker->setThreadStarter([&starts](MiHiloPort *t) {
            if (++starts == 2)
                return false;
            return t->launch();
        });
        f.gate.open = false;   // the first check still runs when the second thread is refused
        const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
        QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("4"), true, false, QString()));
        QVERIFY(QTest::qWaitFor([&] { return starts >= 2; }, 5000));
        QTest::qWait(20);
        // While the refused port waits, no further thread has started.
        QCOMPARE(f.checker->runningCount(), 1);   // nothing more started meanwhile
        f.gate.openAll();
        QVERIFY(f.waitIdle(n));
        QList<int> ports;
        for (const Gate::Call &c : f.gate.recorded())
            ports << c.port;
        std::sort(ports.begin(), ports.end());
        // After sorting, each of the four ports was tried once.
        QCOMPARE(ports, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(f.checker->state(n).finished, 4);
        // The refused thread start is logged once.
        QCOMPARE(f.logged.size(), 1);
    }
    // with nothing running the scan stops and says why
    {
        Fixture f(2);
        // Every thread start fails here, so no check ever runs.
        f.checker->setThreadStarter([](MiHiloPort *) { return false; });
        const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
        QSignalSpy refused(f.checker.get(), &PortChecker::scanRefused);
        QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("4"), true, false, QString()));
        QVERIFY(f.waitIdle(n));
        QCOMPARE(refused.count(), 1);
        // The text names the whole range 1-4, as nothing was tested.
        QVERIFY(refused.first().at(1).toString().contains(QStringLiteral("1-4")));
        // No probe was ever called.
        QVERIFY(f.gate.recorded().empty());
    }
}

void TstPortChecker::updatesAreCoalesced()
{
    Fixture f(150);
    const PortScanNode n = f.addNode(QStringLiteral("010.213.000.030"));
    // Every port is open, so each result is a find.
    for (int p = 1; p <= 400; ++p)
        f.gate.answers[{false, p}] = PortState::Open;
    QSignalSpy progress(f.checker.get(), &PortScanner::progressChanged);
    QSignalSpy found(f.checker.get(), &PortScanner::portFound);
    QElapsedTimer t;
    t.start();
    QVERIFY(!f.checker->start(n, QStringLiteral("1"), QStringLiteral("400"), true, false, QString()));
    QVERIFY(f.waitIdle(n, 20000));
    const qint64 ms = t.elapsed();
    // at most one of each per 50 ms window (plus the end's and a stop's), never one per result
    QVERIFY2(found.count() <= ms / PortChecker::CoalesceMs + 2, qPrintable(QString::number(found.count())));
    QVERIFY2(progress.count() <= ms / PortChecker::CoalesceMs + 3, qPrintable(QString::number(progress.count())));
    QCOMPARE(f.node(n)->openPorts.size(), 400);
    QStringList all;
    // Each portFound carries a batch of port names in its second argument; joined in order, the
    // batches must equal the node's list.
    for (const QList<QVariant> &batch : found)
        all += batch.at(1).toStringList();
    QCOMPARE(all, f.node(n)->openPorts);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstPortChecker)
#include "tst_portchecker.moc"
