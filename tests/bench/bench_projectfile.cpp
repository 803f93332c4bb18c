// Writes or reads a project of many machines, with links and full alarm data,
// and prints the time and the process's peak memory.
//   bench_projectfile write FILE [NODES] [ROUNDS]
//   bench_projectfile read FILE [ROUNDS]
#include "model/projectfile.h"
#include "model/topology.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void fill(Project &p, int nodes)
{
    p.createNode(40, 200);
    p.beginLoading();   // append without the hand-made creation's edge scrolling
    for (int i = 1; i < nodes; ++i) {
        const int id = p.createNode(40 + (i % 120) * 90, 40 + (i / 120) * 80);
        Tico &n = *p.node(id);
        n.nodeType = 1 + i % 12;
        n.nameLabel = QStringLiteral("host-%1.branch-%2.example.org").arg(i).arg(i % 37);
        n.smallLabel = n.nameLabel;
        n.addressLabel = QStringLiteral("010.%1.%2.%3").arg((i >> 16) & 0xFF, 3, 10, QLatin1Char('0'))
                             .arg((i >> 8) & 0xFF, 3, 10, QLatin1Char('0')).arg(1 + (i & 0xFD), 3, 10, QLatin1Char('0'));
        n.dnsName = n.nameLabel;
        n.description = QStringLiteral("Rack %1, floor %2\r\nBought with the 2024 budget\r\nCall the help desk first").arg(i % 40).arg(i % 7);
        for (int k = 0; k < OtherDataCount; ++k)
            n.otherData[size_t(k)] = QStringLiteral("data %1/%2").arg(k).arg(i);
        for (int c = 0; c < ConditionCount; ++c) {
            n.alarmMatrix[size_t(c)].fill(1);
            n.mailList[size_t(c)] = QStringLiteral("noc@example.org,ops%1@example.org").arg(c);
            n.soundFile[size_t(c)] = QStringLiteral("/usr/share/sounds/alarm %1.wav").arg(c);
            n.execFile[size_t(c)] = QStringLiteral("/opt/scripts/on-alarm-%1.sh").arg(c);
        }
        n.macAddress = QStringLiteral("00-1A-2B-%1-%2-%3").arg(i % 100).arg(i % 60).arg(i % 10);
        n.manufacturer = QStringLiteral("Example Networks, Inc");
        p.attachChild((i - 1) / 4, id);   // a tree four wide under the local machine
    }
    p.endLoading();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s write FILE [NODES] [ROUNDS] | read FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString mode = args[1];
    const QString file = args[2];
    std::vector<double> times;
    QElapsedTimer t;
    if (mode == QLatin1String("write")) {
        const int nodes = args.size() > 3 ? args[3].toInt() : 16383;
        const int rounds = args.size() > 4 ? args[4].toInt() : 5;
        Project p;
        fill(p, nodes);
        const long builtKiB = peakKiB();
        ProjectWriter writer;
        for (int r = 0; r < rounds; ++r) {
            t.start();
            if (!writer.writeFile(p, file)) {
                std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
                return 1;
            }
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("write  %6d nodes  median %8.1f ms  best %8.1f ms  peak %7ld KiB (project in memory %ld KiB)\n", nodes,
                    median(times), *std::min_element(times.begin(), times.end()), peakKiB(), builtKiB);
    } else if (mode == QLatin1String("read")) {
        const int rounds = args.size() > 3 ? args[3].toInt() : 5;
        int nodes = 0;
        for (int r = 0; r < rounds; ++r) {
            Project p;
            p.createNode(40, 200);
            ProjectReader reader;
            t.start();
            if (!reader.readFile(file, p)) {
                std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
                return 1;
            }
            times.push_back(t.nsecsElapsed() / 1e6);
            nodes = p.icos.liveCount();
        }
        std::printf("read   %6d nodes  median %8.1f ms  best %8.1f ms  peak %7ld KiB\n", nodes, median(times),
                    *std::min_element(times.begin(), times.end()), peakKiB());
    } else {
        std::fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    return 0;
}
