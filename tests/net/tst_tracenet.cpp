#include "discovery/traceroute.h"
#include "model/address.h"
#include "testnetwork.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

// The trace route over the test network's chain of routers, with the real echo
// client and resolver. Expected hops and names come from the script's lists.
namespace {

struct Recorded {
    QMutex mutex;
    QList<int> ttls;
    QList<QString> addresses;
    std::function<void(int ttl)> onRequest;
};

// The real probes, with every request recorded.
LookupProbes recording(const std::shared_ptr<Recorded> &rec)
{
    LookupProbes probes = LookupProbes::system();
    const auto ping = probes.ping;
    probes.ping = [rec, ping](const EchoRequest &request) {
        {
            QMutexLocker lock(&rec->mutex);
            rec->ttls << request.ttl;
            rec->addresses << request.address;
        }
        if (rec->onRequest)
            rec->onRequest(request.ttl);
        return ping(request);
    };
    return probes;
}

struct Run {
    QList<TraceEvent> hops;
    QList<TraceEnd> ends;
};

void follow(TraceRoute &trace, Run &run)
{
    QObject::connect(&trace, &TraceRoute::hop, &trace, [&run](const TraceEvent &e) { run.hops << e; });
    QObject::connect(&trace, &TraceRoute::finished, &trace, [&run](TraceEnd end) { run.ends << end; });
}

} // namespace

class TestTraceNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = TestNetwork::whyNoNames();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void overTheChain_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("target by name") << true;
        QTest::newRow("target by padded address") << false;
    }
    void overTheChain()
    {
        QFETCH(bool, byName);
        const QStringList chain = TestNetwork::list(QStringLiteral("chain"));
        QVERIFY2(chain.size() >= 2, "the script wrote no chain");
        QStringList addresses, names;
        for (const QString &line : chain) {
            addresses << line.section(u' ', 0, 0);
            names << line.section(u' ', 1, 1);
        }
        auto rec = std::make_shared<Recorded>();
        TraceRoute trace;
        trace.setProbes(recording(rec));
        Run run;
        follow(trace, run);
        const QString target = byName ? names.last() : padAddress(addresses.last());
        QCOMPARE(trace.start(target), QString());
        QTRY_COMPARE_WITH_TIMEOUT(run.ends.size(), 1, 30000);
        QCOMPARE(run.ends.first(), TraceEnd::Reached);
        QCOMPARE(run.hops.size(), chain.size());
        for (int i = 0; i < chain.size(); ++i) {
            QCOMPARE(run.hops[i].ttl, i + 1);
            QCOMPARE(run.hops[i].address, addresses[i]);
            QCOMPARE(run.hops[i].name, names[i]);
            QCOMPARE(run.hops[i].destination, i == chain.size() - 1);
            QCOMPARE(run.hops[i].replyKind, i == chain.size() - 1 ? IcmpEchoKind::EchoReply : IcmpEchoKind::TtlExceeded);
        }
        // the first request (system time to live) learns the target; the hops go out with 1, 2, ...
        QList<int> ttls{0};
        for (int t = 1; t <= chain.size(); ++t)
            ttls << t;
        QCOMPARE(rec->ttls, ttls);
        for (const QString &a : rec->addresses)
            QCOMPARE(a, addresses.last());
    }

    void unreachable_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("router's unreachable route") << TestNetwork::RouterUnreachable;
        QTest::newRow("router's silent neighbours") << TestNetwork::RouterNoNeighbour;
        QTest::newRow("client's unreachable route") << TestNetwork::ClientUnreachable;
        QTest::newRow("no route") << TestNetwork::NoRoute;
        const QString range = TestNetwork::list(QStringLiteral("silent-range")).value(0);
        QTest::newRow("silent range") << range.section(u'/', 0, 0).section(u'.', 0, 2) + QStringLiteral(".9");
        QTest::newRow("unknown name") << QStringLiteral("nobody.centinex.test");
    }
    void unreachable()
    {
        QFETCH(QString, target);
        auto rec = std::make_shared<Recorded>();
        TraceRoute trace;
        trace.setProbes(recording(rec));
        trace.setReceiveTimeout(1000);
        Run run;
        follow(trace, run);
        QSignalSpy inaccessible(&trace, &TraceRoute::inaccessible);
        QCOMPARE(trace.start(target), QString());
        QTRY_COMPARE_WITH_TIMEOUT(run.ends.size(), 1, 15000);
        QCOMPARE(run.ends.first(), TraceEnd::Inaccessible);
        QCOMPARE(inaccessible.size(), 1);
        QVERIFY(run.hops.isEmpty());
        QCOMPARE(rec->ttls.size(), target.startsWith(QLatin1String("nobody")) ? 0 : 1);
    }

    void stopDuringTheFirstRequest()
    {
        const QString target = TestNetwork::list(QStringLiteral("chain")).value(0).isEmpty()
            ? QString()
            : TestNetwork::list(QStringLiteral("chain")).last().section(u' ', 0, 0);
        QVERIFY(!target.isEmpty());
        auto rec = std::make_shared<Recorded>();
        QSemaphore stopAsked;
        // the first request waits until the user has pressed Stop, so the Stop
        // lands during it however slowly this thread runs
        rec->onRequest = [&stopAsked](int ttl) {
            if (ttl == 0)
                stopAsked.tryAcquire(1, 5000);
        };
        TraceRoute trace;
        trace.setProbes(recording(rec));
        Run run;
        follow(trace, run);
        QCOMPARE(trace.start(target), QString());
        trace.stop();
        stopAsked.release();
        QTRY_COMPARE_WITH_TIMEOUT(run.ends.size(), 1, 10000);
        QCOMPARE(run.ends.first(), TraceEnd::Stopped);
        QVERIFY(run.hops.isEmpty());
        QCOMPARE(rec->ttls, QList<int>{0});
    }

    void stopEndsAfterTheRequestUnderWay()
    {
        const QStringList chain = TestNetwork::list(QStringLiteral("chain"));
        QVERIFY(chain.size() >= 3);
        auto rec = std::make_shared<Recorded>();
        QSemaphore stopAsked;
        // the second hop's request waits until the user has pressed Stop after the first hop
        rec->onRequest = [&stopAsked](int ttl) {
            if (ttl == 2)
                stopAsked.tryAcquire(1, 5000);
        };
        TraceRoute trace;
        trace.setProbes(recording(rec));
        Run run;
        follow(trace, run);
        connect(&trace, &TraceRoute::hop, this, [&](const TraceEvent &e) {
            if (e.ttl == 1) {
                trace.stop();
                stopAsked.release();
            }
        });
        QCOMPARE(trace.start(chain.last().section(u' ', 0, 0)), QString());
        QTRY_COMPARE_WITH_TIMEOUT(run.ends.size(), 1, 15000);
        QCOMPARE(run.ends.first(), TraceEnd::Stopped);
        QCOMPARE(rec->ttls, (QList<int>{0, 1, 2}));
        QCOMPARE(run.hops.size(), 2);
        QCOMPARE(run.hops[1].address, chain[1].section(u' ', 0, 0));
    }
};

CENTINEX_NET_TEST_MAIN(TestTraceNet)
#include "tst_tracenet.moc"
