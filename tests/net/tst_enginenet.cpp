// The analysis engine with the real echo client against the test network.
#include "engine/analysisengine.h"
#include "engine/livelog.h"
#include "testnetwork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace TestNetwork;

class TestEngineNet : public QObject
{
    Q_OBJECT

private:
    // A fresh project with its engine for each test. Node 0 is created at (40, 200) with the
    // client's own address and starts as answering. Further nodes come from add().
    struct Net {
        Project project;
        AnalysisEngine engine{project};
        Net()
        {
            project.createNode(40, 200);
            project.node(0)->addressLabel = padAddress(Client);
            project.node(0)->analysisState = StateAnswering;
            // the trace route's TTL is the only way to a TTL-exceeded outcome: one machine is pinged with TTL 1
            engine.setPingFunction([](const PingJob &job) {
                // Every address except FarHost goes through the ordinary pingWithIcmp. FarHost is
                // pinged with TTL 1, so the router answers with time exceeded and the engine
                // records its "TTL exceeded." outcome.
                if (unpadAddress(job.address) != FarHost)
                    return pingWithIcmp(job);
                IcmpEchoClient client;
                client.setHost(job.address);
                client.setPayload(QByteArrayLiteral("ss"));
                client.setReceiveTimeout(job.timeout);
                client.setSequenceId(job.sequence);
                client.setTtl(1);
                return client.ping();
            });
        }
        // Creates a node at (0, 0) with the padded form of the address, starting as answering,
        // with its own time-out. It returns the id that project.node() takes.
        int add(const QString &address, int timeout)
        {
            const int id = project.createNode(0, 0);
            Tico &n = *project.node(id);
            n.addressLabel = padAddress(address);
            n.analysisState = StateAnswering;
            n.timeout = timeout;
            return id;
        }
        // Runs the event loop in 20 ms slices until the dispatch timer is stopped, no ping is in
        // flight and no node has pingPending. It returns false if that state is not reached within
        // ms. Null nodes are skipped.
        bool settle(int ms)
        {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                bool busy = engine.dispatchTimer().isActive() || engine.pingsInFlight() > 0;
                for (int i = 0; i < project.icos.size(); ++i)
                    busy = busy || (project.node(i) && project.node(i)->pingPending);
                if (!busy)
                    return true;
            }
            return false;
        }
    };

private slots:
    void passOverMixedMachines();
    void passOverManyAnsweringMachines();
    void conditionFromARealTimeOut();
    void manyPingsUnderALowDescriptorLimit();
};

void TestEngineNet::passOverMixedMachines()
{
    Net net;
    struct Expect {
        QString address;
        int timeout;
        int state;
        QString status;
        QString source;   // reply source text: the answering address or the kind's number
    };
    // Longer time-outs go where the answer takes time: 1500 ms for SlowHost and 2000 ms for the
    // router's neighbour that never answers. For failures, the source column holds the number the
    // engine stores for the outcome kind: 1 error, 2 time-out, 3 unreachable, 4 TTL exceeded.
    const QList<Expect> expected{
        {Host1, 400, StateAnswering, "Answer received.", Host1},
        {Host2, 400, StateAnswering, "Answer received.", Host2},
        {manyHost(7), 400, StateAnswering, "Answer received.", manyHost(7)},
        {SlowHost, 1500, StateAnswering, "Answer received.", SlowHost},
        {SilentHost, 400, StateNotAnswering, "Request TimeOut.", "2"},
        {AbsentHost, 400, StateNotAnswering, "Request TimeOut.", "2"},
        {ErrorHost, 400, StateNotAnswering, "Error.", "1"},
        {RouterNoNeighbour, 2000, StateNotAnswering, "Impossible to find the host  ", "3"},
        {NoRoute, 400, StateNotAnswering, "Impossible to find the host  ", "3"},
        {ClientUnreachable, 400, StateNotAnswering, "Impossible to find the host  ", "3"},
        {FarHost, 400, StateNotAnswering, "TTL exceeded.", "4"},
    };
    QList<int> ids;
    for (const Expect &e : expected)
        ids << net.add(e.address, e.timeout);
    QVERIFY(net.engine.start());
    // Allows 10 s for the pass to end. pause() then stops further passes, so each node keeps
    // exactly one record.
    QVERIFY(net.settle(10000));
    net.engine.pause();
    for (int i = 0; i < expected.size(); ++i) {
        const Tico &n = *net.project.node(ids[i]);
        const Expect &e = expected[i];
        QVERIFY2(n.lastStatusText == e.status, qPrintable(e.address + ": " + n.lastStatusText));
        QCOMPARE(n.analysisState, e.state);
        QCOMPARE(n.pingReply[1], e.source);
        QCOMPARE(n.recordCount(), 1);
        QVERIFY(!n.greenLedOn);
        QCOMPARE(n.redLedOn, e.state == StateNotAnswering);
        if (e.state == StateAnswering) {
            // Every answering machine here is on the client's subnet, so its reply TTL stays 64.
            QCOMPARE(n.pingReply[3], QStringLiteral("64"));
            QCOMPARE(n.pingReply[0], QStringLiteral("10"));   // 8 bytes of header and "ss"
        } else {
            // A failed ping records its time-out as the response time, e.g. 400 for SilentHost and
            // 2000 for RouterNoNeighbour.
            QCOMPARE(n.records.responseAt(0), e.timeout);           // a failure stores the time-out
            QCOMPARE(n.errorCount, 1);
        }
    }
    // the slow host's delay is in its sample
    QVERIFY(net.project.node(ids[3])->records.responseAt(0) >= slowDelayMs() - 5);
    QCOMPARE(net.project.node(0)->analysisState, int(StateAnswering));   // the client itself answers
}

void TestEngineNet::passOverManyAnsweringMachines()
{
    Net net;
    QList<int> ids;
    // Thirty addresses of Host2's extra range, all answered by the one host.
    for (int i = 1; i <= 30; ++i)
        ids << net.add(manyHost(i), 500);
    QVERIFY(net.engine.analyseNow());
    QVERIFY(net.settle(10000));
    for (int id : ids) {
        const Tico &n = *net.project.node(id);
        QCOMPARE(n.lastStatusText, QStringLiteral("Answer received."));
        // The reply source must be the node's own address, so replies to simultaneous pings are
        // not swapped between nodes.
        QCOMPARE(n.pingReply[1], unpadAddress(n.addressLabel));   // each got its own reply
        // The third reply field must equal id + 1; node 5, for example, expects "6".
        QCOMPARE(n.pingReply[2], QString::number(id + 1));
    }
}

void TestEngineNet::conditionFromARealTimeOut()
{
    Net net;
    const int id = net.add(SilentHost, 300);
    Tico &n = *net.project.node(id);
    // Every alarm entry is disabled (-1) except row 5, and the limit 2 goes into
    // conditionLimits[6]. Each pass to the silent host adds one time-out, so the condition is
    // raised on the second pass and exactly once.
    for (auto &row : n.alarmMatrix)
        row.fill(-1);
    n.alarmMatrix[5][AlarmEnabled] = 1;   // time-outs in total
    n.conditionLimits[6] = 2;
    QSignalSpy raised(&net.engine, &AnalysisEngine::conditionRaised);
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(net.engine.analyseNow());
        QVERIFY(net.settle(5000));
    }
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.front().at(1).toInt(), 5);
    // Raising the condition resets the node's time-out total.
    QCOMPARE(n.timeoutTotal, 0);   // back to 0 once raised
}

void TestEngineNet::manyPingsUnderALowDescriptorLimit()
{
    // "Ping now" on 2,000 machines at the silent host with a soft limit of 256
    // descriptors: every machine gets its time-out, none is lost to the limit.
    constexpr int Machines = 2000;
    constexpr int TimeoutMs = 200;
    // Only the soft descriptor limit drops to 256; the hard limit is kept.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
    // The scope guard restores the saved limit even when a QCOMPARE or QVERIFY returns early.
    const auto restore = qScopeGuard([&saved] { setrlimit(RLIMIT_NOFILE, &saved); });

    QTemporaryDir home;
    LiveLog log;
    log.setProgramFolder(home.path());
    Net net;   // the engine takes the pings' share of the limit in force
    net.engine.setLiveLog(&log);
    // The ping workers' capacity must come out below the 256 soft limit, leaving descriptors for
    // everything else.
    const int capacity = net.engine.pingWorkers().capacity();
    QVERIFY(capacity >= 1 && capacity < 256);
    QList<int> ids;
    for (int i = 0; i < Machines; ++i) {
        ids << net.add(SilentHost, TimeoutMs);
        // Every node is selected, so pingNow covers all 2,000 machines.
        net.project.selectNode(ids.back());
    }

    QElapsedTimer t;
    t.start();
    net.engine.pingNow();
    int mostInFlight = 0;
    qsizetype mostOpen = 0;
    bool busy = true;
    // Samples the peak number of pings in flight and of open descriptors (entries of
    // /proc/self/fd) until nothing is pending, for up to 180 s.
    while (busy && t.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        mostInFlight = qMax(mostInFlight, net.engine.pingsInFlight());
        mostOpen = qMax(mostOpen, QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
        busy = net.engine.pingsInFlight() > 0;
        for (int id : ids)
            busy = busy || net.project.node(id)->pingPending;
    }
    QVERIFY2(!busy, "the pings did not all end");
    qInfo("%d silent machines, time-out %d ms: %.1f s; %d pings in flight at most, %d ping threads at most "
          "(limit %d); %lld descriptors open at most (soft limit 256)",
          Machines, TimeoutMs, double(t.elapsed()) / 1000, mostInFlight, net.engine.pingWorkers().peakThreads(),
          capacity, qlonglong(mostOpen));
    // The thread pool must never grow past the capacity it derived from the limit.
    QVERIFY(net.engine.pingWorkers().peakThreads() <= capacity);
    QVERIFY(mostOpen < 256);
    for (int id : ids) {
        const Tico &n = *net.project.node(id);
        QVERIFY2(n.recordCount() == 1 && n.lastStatusText == QStringLiteral("Request TimeOut."),
                 qPrintable(QStringLiteral("machine %1: %2 samples, \"%3\"").arg(id).arg(n.recordCount()).arg(n.lastStatusText)));
        QCOMPARE(n.records.responseAt(0), TimeoutMs);
        QCOMPARE(n.analysisState, int(StateNotAnswering));
        QVERIFY(!n.greenLedOn);
    }
    // The live log must not report pings dropped for want of resources.
    QVERIFY2(!log.plainText().contains(QStringLiteral("Some pings could not be sent")), qPrintable(log.plainText()));
}

CENTINEX_NET_TEST_MAIN(TestEngineNet)
#include "tst_enginenet.moc"
