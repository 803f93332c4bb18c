/*
 * Tests a TraceRoute that takes its probes from a ScriptedNetwork instead of the real network.
 * Each test scripts the same three-router chain, hands the network's probes to the trace and
 * records the trace's signals in a Run. It then starts the trace and spins the event loop until
 * one finished signal arrives. The network records each request's time to live, address, payload,
 * timeout and sequence, and every name it resolved, and the tests compare these with expected
 * lists. Semaphores inside onRequest hold a chosen request, so the tests can call stop, start or
 * destroy the trace while a run is under way.
 */
#include "discovery/traceroute.h"

#include "scriptednetwork.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString R1 = QStringLiteral("10.213.20.1");
const QString R2 = QStringLiteral("10.213.21.1");
const QString R3 = QStringLiteral("10.213.22.1");
const QString Target = QStringLiteral("10.213.23.10");

// Three routers to a named target, every router named.
void chain(ScriptedNetwork &net)
{
    // The list's position is the hop order: ends replaces the second entry with an unreachable
    // reply, or the whole list with silent routers.
    net.routers = {{R1, IcmpEchoKind::TtlExceeded}, {R2, IcmpEchoKind::TtlExceeded}, {R3, IcmpEchoKind::TtlExceeded}};
    net.answering = {Target};
    net.addresses.insert(QStringLiteral("target.test"), *parseDottedAddress(Target));
    // R3 gets no entry in names, which is why the third expected hop name in routeOverTheChain is
    // "-Sin Nombre-".
    net.names.insert(*parseDottedAddress(R1), QStringLiteral("r1.test"));
    net.names.insert(*parseDottedAddress(R2), QStringLiteral("r2.test"));
    net.names.insert(*parseDottedAddress(Target), QStringLiteral("target.test"));
}

// Collects the trace's reports in the order the signals arrive.
struct Run {
    QList<TraceEvent> hops;
    QList<TraceEnd> ends;
    int inaccessible = 0;
};

// The trace is the context object of each connection, so Qt drops the lambdas when the trace is
// destroyed, and nothing writes to run after that.
void follow(TraceRoute &trace, Run &run)
{
    QObject::connect(&trace, &TraceRoute::hop, &trace, [&run](const TraceEvent &e) { run.hops << e; });
    QObject::connect(&trace, &TraceRoute::finished, &trace, [&run](TraceEnd end) { run.ends << end; });
    QObject::connect(&trace, &TraceRoute::inaccessible, &trace, [&run] { ++run.inaccessible; });
}

} // namespace

class TestTraceRoute : public QObject
{
    Q_OBJECT

private slots:
    void routeOverTheChain()
    {
        ScriptedNetwork net;
        chain(net);
        TraceRoute trace;
        trace.setProbes(net.probes());
        Run run;
        follow(trace, run);
        // An empty string means start accepted the target; a refusal returns its text instead.
        QCOMPARE(trace.start(QStringLiteral("target.test")), QString());
        QVERIFY(trace.isRunning());
        // QTRY_COMPARE keeps processing events until the finished signal has been recorded or the
        // default timeout passes.
        QTRY_COMPARE(run.ends.size(), 1);
        QCOMPARE(run.ends.first(), TraceEnd::Reached);
        QVERIFY(!trace.isRunning());
        QCOMPARE(run.inaccessible, 0);

        // the first request learns the address with the system's time to live; the hops start at 1
        QCOMPARE(net.ttls(), (QList<int>{0, 1, 2, 3, 4}));
        // Only the target name is looked up forward; the hop names are expected from net.names.
        QCOMPARE(net.resolvedNames, QList<QString>{QStringLiteral("target.test")});
        // Time to live 1 to 4 gives R1, R2, R3 and then the target, and only that last hop is
        // marked as the destination.
        QCOMPARE(run.hops.size(), 4);
        const QStringList addresses{R1, R2, R3, Target};
        const QStringList names{QStringLiteral("r1.test"), QStringLiteral("r2.test"), QStringLiteral("-Sin Nombre-"),
                                QStringLiteral("target.test")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(run.hops[i].ttl, i + 1);
            QCOMPARE(run.hops[i].address, addresses[i]);
            QCOMPARE(run.hops[i].name, names[i]);
            QCOMPARE(run.hops[i].destination, i == 3);
            QCOMPARE(run.hops[i].roundTripMs, 3);
        }
        // one client: empty payload, 5000 ms, one sequence number after the other
        for (int i = 0; i < net.requests.size(); ++i) {
            QCOMPARE(net.requests[i].address, Target);
            QVERIFY(net.requests[i].payload.isEmpty());
            QCOMPARE(net.requests[i].timeoutMs, 5000);
            // The cast to quint16 makes the comparison wrap at 65535 as a 16-bit sequence number
            // would.
            QCOMPARE(net.requests[i].sequence, quint16(net.requests[0].sequence + i));
        }
    }

    void ends_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("routerKinds");   // 0: chain; 1: R2 unreachable; 2: nothing answers past the first
        QTest::addColumn<QString>("firstAddress");   // "" when no request may be sent
        QTest::addColumn<QList<int>>("ttls");
        QTest::addColumn<int>("hops");
        QTest::addColumn<TraceEnd>("end");

        // all holds 0 and then 1 through 126: the request that learns the address plus the 126
        // hops, so the exhausted row shows that no request with time to live 127 is sent.
        QList<int> all{0};
        for (int t = 1; t <= 126; ++t)
            all << t;
        QTest::newRow("padded address read as decimal")
            << "010.213.023.010" << 0 << Target << QList<int>{0, 1, 2, 3, 4} << 4 << TraceEnd::Reached;
        QTest::newRow("unreachable report ends the route")
            << "target.test" << 1 << Target << QList<int>{0, 1, 2} << 2 << TraceEnd::Unreachable;
        QTest::newRow("126 hops at most, never 127")
            << Target << 2 << Target << all << 0 << TraceEnd::Exhausted;
        QTest::newRow("a name that does not resolve") << "nobody.test" << 0 << "" << QList<int>{} << 0
                                                      << TraceEnd::Inaccessible;
        QTest::newRow("short numeric form is no address")
            << "10.1" << 0 << "" << QList<int>{} << 0 << TraceEnd::Inaccessible;
        // Only the request that learns the address is sent; with no answer, the run ends as
        // inaccessible and reports no hops.
        QTest::newRow("silent target") << "10.213.23.99" << 0 << "10.213.23.99" << QList<int>{0} << 0
                                       << TraceEnd::Inaccessible;
    }
    void ends()
    {
        QFETCH(QString, target);
        QFETCH(int, routerKinds);
        QFETCH(QString, firstAddress);
        QFETCH(QList<int>, ttls);
        QFETCH(int, hops);
        QFETCH(TraceEnd, end);

        ScriptedNetwork net;
        chain(net);
        if (routerKinds == 1)
            net.routers[1].kind = IcmpEchoKind::Unreachable;
        if (routerKinds == 2) {
            net.routers.clear();
            // 200 silent routers are more than the 126-hop limit, so the script does not run out
            // before the trace gives up.
            for (int t = 1; t <= 200; ++t)
                net.routers.append({QString(), IcmpEchoKind::TimedOut});
        }
        TraceRoute trace;
        trace.setProbes(net.probes());
        Run run;
        follow(trace, run);
        QCOMPARE(trace.start(target), QString());
        QTRY_COMPARE(run.ends.size(), 1);
        QCOMPARE(run.ends.first(), end);
        QCOMPARE(net.ttls(), ttls);
        QCOMPARE(run.hops.size(), hops);
        // The inaccessible signal fires once for an Inaccessible end and never for any other end.
        QCOMPARE(run.inaccessible, end == TraceEnd::Inaccessible ? 1 : 0);
        if (!firstAddress.isEmpty())
            QCOMPARE(net.requests.first().address, firstAddress);
        if (target == QLatin1String("10.1"))
            QVERIFY(net.resolvedNames.isEmpty());   // never handed to the C library as a name
        if (end == TraceEnd::Unreachable) {
            QCOMPARE(run.hops.last().address, R2);
            QCOMPARE(run.hops.last().replyKind, IcmpEchoKind::Unreachable);
        }
    }

    void refusals()
    {
        ScriptedNetwork net;
        chain(net);
        QSemaphore release;
        // Every request blocks until the test adds permits, so the accepted run is still busy when
        // start is called again.
        net.onRequest = [&release](int) { release.acquire(); };
        bool connected = false;
        TraceRoute trace;
        trace.setProbes(net.probes());
        trace.setConnectedCheck([&connected] { return connected; });
        QCOMPARE(trace.start(Target), TraceRoute::notConnectedText());
        connected = true;
        QCOMPARE(trace.start(QStringLiteral("   ")), TraceRoute::blankTargetText());
        QVERIFY(!trace.isRunning());
        // This run stays blocked in its first request, so the next start is refused as already
        // running.
        QCOMPARE(trace.start(Target), QString());
        QCOMPARE(trace.start(Target), TraceRoute::alreadyRunningText());
        Run run;
        // Connecting after start misses nothing, because the run cannot report anything until the
        // semaphore is released.
        follow(trace, run);
        // 100 permits is more than the five requests of one chain run need.
        release.release(100);
        QTRY_COMPARE(run.ends.size(), 1);
        // Five requests are the times to live 0 to 4 of the single accepted run; the refused
        // starts sent none.
        QCOMPARE(net.requestCount(), 5);   // one run only
    }

    void stopDuringTheFirstRequestHolds()
    {
        ScriptedNetwork net;
        chain(net);
        QSemaphore inFirst, release;
        // index counts requests from 0, so index 0 is the request that learns the address.
        net.onRequest = [&](int index) {
            if (index == 0) {
                inFirst.release();
                release.acquire();
            }
        };
        TraceRoute trace;
        trace.setProbes(net.probes());
        Run run;
        follow(trace, run);
        QSignalSpy stopping(&trace, &TraceRoute::stopping);
        QCOMPARE(trace.start(Target), QString());
        // Waits up to 5 s until the first request is being held before calling stop.
        QVERIFY(inFirst.tryAcquire(1, 5000));
        trace.stop();
        // stop emits stopping before it returns, while the run is still held inside its request.
        QCOMPARE(stopping.size(), 1);
        QVERIFY(trace.isStopping());
        release.release();
        QTRY_COMPARE(run.ends.size(), 1);
        QCOMPARE(run.ends.first(), TraceEnd::Stopped);
        // Once the held request returns, the stopped run sends no further request and reports no
        // hop.
        QCOMPARE(net.ttls(), QList<int>{0});
        QVERIFY(run.hops.isEmpty());
    }

    void stopEndsAfterTheRequestUnderWay()
    {
        ScriptedNetwork net;
        chain(net);
        QSemaphore inSecond, release;
        net.onRequest = [&](int index) {
            if (index == 2) {   // time to live 2
                inSecond.release();
                release.acquire();
            }
        };
        TraceRoute trace;
        trace.setProbes(net.probes());
        Run run;
        follow(trace, run);
        QCOMPARE(trace.start(Target), QString());
        QVERIFY(inSecond.tryAcquire(1, 5000));
        trace.stop();
        release.release();
        QTRY_COMPARE(run.ends.size(), 1);
        QCOMPARE(run.ends.first(), TraceEnd::Stopped);
        QCOMPARE(net.ttls(), (QList<int>{0, 1, 2}));
        // The replies to time to live 1 and 2 are both reported, even though the second arrived
        // after stop.
        QCOMPARE(run.hops.size(), 2);   // the answer under way still counts
        // the next run starts clean
        QCOMPARE(trace.start(Target), QString());
        QTRY_COMPARE(run.ends.size(), 2);
        QCOMPARE(run.ends.last(), TraceEnd::Reached);
    }

    // A run whose receiver closed (the window or the program went) touches nothing.
    void resultsAfterShutDownAreDropped()
    {
        ScriptedNetwork net;
        chain(net);
        QSemaphore inFirst, release;
        net.onRequest = [&](int index) {
            if (index == 0) {
                inFirst.release();
                release.acquire();
            }
        };
        // A unique_ptr lets the test destroy the trace while its worker is still held inside a
        // request.
        auto trace = std::make_unique<TraceRoute>();
        trace->setProbes(net.probes());
        Run run;
        follow(*trace, run);
        QCOMPARE(trace->start(Target), QString());
        QVERIFY(inFirst.tryAcquire(1, 5000));
        // The QPointer lets the test keep waiting on the worker thread after the trace that owns
        // it has been destroyed.
        QPointer<QThread> worker = trace->worker();
        QVERIFY(worker);
        trace.reset();
        release.release();
        QVERIFY(worker->wait(5000));
        // Delivers any queued signals; the connections went away with the trace, so run stays
        // empty.
        QCoreApplication::processEvents();
        QVERIFY(run.hops.isEmpty());
        QVERIFY(run.ends.isEmpty());
        // the shut-down stop flag ended the worker after its request
        QCOMPARE(net.ttls(), QList<int>{0});
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTraceRoute)
#include "tst_traceroute.moc"
