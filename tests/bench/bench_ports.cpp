// The port checker's benchmark inside the test network (tools/bench-ports.sh runs
// it in the client namespace, beside nmap): (a) TCP 1-1024 of the ports host,
// (b) UDP 1-1024 of it, (c) two machines at once sharing the limit (TCP 0-65535
// of the ports host, UDP 0-65535 at 200 ms of the black hole) with the event
// loop's latency from a 5 ms probe timer, (d) the stop with 150 connects pending.
#include "model/project.h"
#include "model/tico.h"
#include "ports/portchecker.h"
#include "ports/portknowledgebase.h"
#include "testnetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString PortsHost = QStringLiteral("010.213.000.030");
const QString BlackHole = QStringLiteral("010.213.000.098");

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Bench {
    Project project;
    PortKnowledgeBase table;
    PortChecker checker{project, &table};

    Bench()
    {
        project.createNode(40, 40);
        checker.setConnectedQuery([] { return true; });
    }
    PortScanNode node(const QString &address)
    {
        const int id = project.createNode(100 + 60 * project.icos.size(), 100);
        project.node(id)->addressLabel = address;
        return {id, project.node(id)->serial};
    }
    bool wait(const QList<PortScanNode> &nodes, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            bool any = false;
            for (const PortScanNode &n : nodes)
                any = any || checker.state(n).running;
            if (!any)
                return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return false;
    }
};

QString ports(const QStringList &entries)
{
    QList<int> p;
    for (const QString &e : entries)
        p << e.mid(4).toInt();
    std::sort(p.begin(), p.end());
    QStringList out;
    for (int v : p)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

void scanOne(const char *label, bool tcp, int udpMs)
{
    Bench b;
    const PortScanNode n = b.node(PortsHost);
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    if (b.checker.start(n, QStringLiteral("1"), QStringLiteral("1024"), tcp, !tcp, QString::number(udpMs)))
        qFatal("start refused");
    if (!b.wait({n}, 600000))
        qFatal("scan did not end");
    const qint64 wall = t.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("%s wall_ms=%lld cpu_us_per_port=%.1f open=%s\n", label, wall, cpu * 1e6 / 1024,
                qPrintable(ports(b.project.node(n.index)->openPorts)));
}

void twoMachines()
{
    Bench b;
    const PortScanNode tcpNode = b.node(PortsHost);
    const PortScanNode udpNode = b.node(BlackHole);
    QList<qint64> gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last)
            gaps << std::max<qint64>(0, now - last - 5000000);
        last = now;
    });
    probe.start();
    QElapsedTimer t;
    t.start();
    if (b.checker.start(tcpNode, QStringLiteral("0"), QStringLiteral("65535"), true, false, QString()) ||
        b.checker.start(udpNode, QStringLiteral("0"), QStringLiteral("65535"), false, true, QStringLiteral("200")))
        qFatal("start refused");
    if (!b.wait({tcpNode, udpNode}, 1800000))
        qFatal("scans did not end");
    const qint64 wall = t.elapsed();
    probe.stop();
    std::sort(gaps.begin(), gaps.end());
    auto pct = [&](double q) { return gaps.isEmpty() ? 0.0 : gaps.at(qMin(gaps.size() - 1, qsizetype(q * gaps.size()))) / 1e6; };
    std::printf("(c) wall_ms=%lld peak_checks=%d peak_rss_kb=%ld loop_latency_ms p50=%.2f p99=%.2f max=%.2f "
                "tcp_open=%s udp_listed=%lld\n",
                wall, b.checker.peakRunning(), peakRssKb(), pct(0.5), pct(0.99), gaps.isEmpty() ? 0.0 : gaps.last() / 1e6,
                qPrintable(ports(b.project.node(tcpNode.index)->openPorts)),
                qlonglong(b.project.node(udpNode.index)->openPorts.size()));
}

void stopLatency()
{
    Bench b;
    const PortScanNode n = b.node(BlackHole);
    if (b.checker.start(n, QStringLiteral("1"), QStringLiteral("1000"), true, false, QString()))
        qFatal("start refused");
    QElapsedTimer wait;
    wait.start();
    while (b.checker.runningCount() < 150 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QElapsedTimer t;
    t.start();
    b.checker.stop(n);
    if (!b.wait({n}, 30000))
        qFatal("stop did not end");
    std::printf("(d) pending=%d stop_ms=%lld\n", 150, t.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString why = TestNetwork::whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "bench_ports: %s\n", qPrintable(why));
        return 77;
    }
    const QStringList args = app.arguments();
    const QString part = args.size() > 1 ? args.at(1) : QStringLiteral("all");
    if (part == QLatin1String("a") || part == QLatin1String("all"))
        scanOne("(a)", true, 0);
    if (part == QLatin1String("b") || part == QLatin1String("all"))
        scanOne("(b)", false, 200);
    if (part == QLatin1String("c") || part == QLatin1String("all"))
        twoMachines();
    if (part == QLatin1String("d") || part == QLatin1String("all"))
        stopLatency();
    std::fflush(stdout);
    return 0;
}
