// The trace route beside Debian's traceroute over the test network's chain of
// routers (tools/testnet.sh; run inside its client namespace, as
// tools/bench-trace.sh does).
//
//   bench_trace [--runs N]
//
// Each side traces the chain's target by name N times (5), one probe per hop and
// names resolved: ours through TraceRoute with the real echo client and resolver,
// theirs as `traceroute -I -q 1 -N 1 NAME`. Prints the hops each found (address
// and name) and the wall time of a whole trace, median and worst, side by side.
#include "discovery/traceroute.h"
#include "testnetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Hop {
    QString address;
    QString name;
    bool operator==(const Hop &o) const { return address == o.address && name == o.name; }
};

struct Trace {
    QList<Hop> hops;
    double wallMs = 0;
    bool ok = false;
};

Trace ours(const QString &target)
{
    Trace t;
    TraceRoute trace;
    QEventLoop loop;
    QObject::connect(&trace, &TraceRoute::hop, &loop, [&t](const TraceEvent &e) { t.hops.append({e.address, e.name}); });
    QObject::connect(&trace, &TraceRoute::finished, &loop, [&t, &loop](TraceEnd end) {
        t.ok = end == TraceEnd::Reached;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    if (!trace.start(target).isEmpty())
        return t;
    loop.exec();
    t.wallMs = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

Trace theirs(const QString &target)
{
    Trace t;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("traceroute"), {QStringLiteral("-I"), QStringLiteral("-q"), QStringLiteral("1"),
                                          QStringLiteral("-N"), QStringLiteral("1"), target});
    if (!p.waitForFinished(60000))
        return t;
    t.wallMs = double(clock.nsecsElapsed()) / 1e6;
    // " 1  router.centinex.test (10.213.0.1)  0.061 ms"
    static const QRegularExpression line(QStringLiteral(R"(^\s*\d+\s+(\S+)\s+\(([\d.]+)\))"));
    for (const QString &l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            t.hops.append({m.captured(2), m.captured(1) == m.captured(2) ? QStringLiteral("-Sin Nombre-") : m.captured(1)});
    }
    t.ok = p.exitCode() == 0 && !t.hops.isEmpty();
    return t;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void printHops(const char *who, const QList<Hop> &hops)
{
    std::printf("%-12s", who);
    for (const Hop &h : hops)
        std::printf(" %s (%s)", qPrintable(h.name), qPrintable(h.address));
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString why = TestNetwork::whyNotRunnable();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "bench_trace: %s\n", qPrintable(why));
        return 77;
    }
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
    const QStringList chain = TestNetwork::list(QStringLiteral("chain"));
    if (chain.isEmpty()) {
        std::fprintf(stderr, "bench_trace: the test network wrote no chain\n");
        return 1;
    }
    const QString target = chain.last().section(u' ', 1, 1);
    QList<Hop> expected;
    for (const QString &l : chain)
        expected.append({l.section(u' ', 0, 0), l.section(u' ', 1, 1)});

    QList<double> ourWalls, theirWalls;
    QList<Hop> ourHops, theirHops;
    bool same = true;
    for (int r = 0; r < runs; ++r) {   // taking turns, so that a change of load falls on both
        const Trace a = ours(target);
        const Trace b = theirs(target);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "bench_trace: a trace failed (ours %d, traceroute %d)\n", a.ok, b.ok);
            return 1;
        }
        ourWalls << a.wallMs;
        theirWalls << b.wallMs;
        ourHops = a.hops;
        theirHops = b.hops;
        same = same && a.hops == b.hops && a.hops == expected;
    }
    std::printf("trace over the chain to %s, %d runs each, one probe per hop, names resolved\n\n",
                qPrintable(target), runs);
    printHops("ours:", ourHops);
    printHops("traceroute:", theirHops);
    std::printf("\n%-34s %12s %12s\n", "", "median ms", "worst ms");
    std::printf("%-34s %12.1f %12.1f\n", "ours (TraceRoute)", median(ourWalls),
                *std::max_element(ourWalls.begin(), ourWalls.end()));
    std::printf("%-34s %12.1f %12.1f\n", "traceroute -I -q 1 -N 1", median(theirWalls),
                *std::max_element(theirWalls.begin(), theirWalls.end()));
    std::printf("\nsame hop addresses and names on both sides and as the script lists them: %s\n",
                same ? "yes" : "NO");
    return same ? 0 : 1;
}
