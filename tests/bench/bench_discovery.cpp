// The machine search measured (tools/bench-discovery.sh runs it inside the test
// network's client namespace, made by tools/testnet.sh):
//
//   bench_discovery sweep INITIAL FINAL
//       the /24 three ways, each in a process of its own: our range search
//       (time-out 1000 ms, one try, the 50 ms launcher, 255 workers), fping -a -r 0
//       -t 1000 -g and nmap -sn -PE --max-retries 0; wall, CPU and peak memory of
//       each, and whether the answered sets are equal (ours: the cards with a
//       padded address)
//   bench_discovery ours INITIAL FINAL          (the child that runs our search; prints the answered set)
//   bench_discovery latency-workers INITIAL FINAL
//       lateness of a 10 ms timer on the GUI thread while the search window runs
//       255 workers over a silent range (time-out 15000 ms)
//   bench_discovery latency-results INITIAL FINAL
//       the same while about 1,000 answering, named machines come in: once with the
//       program's 50 ms launcher, once with a 1 ms launcher (a burst)
//   bench_discovery addall N
//       "Add all" of N cards from a scripted search (the probe set answers, nothing
//       is sent): time from the click to the painted map, and peak memory
//
// Every address it sends to is given on its command line by the script, which
// takes them from the test network's lists; it refuses to run outside the client
// namespace.
#include "map/mapprompts.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "model/address.h"
#include "model/project.h"
#include "search/machinesearch.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"
#include "testnetwork.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

extern char **environ;

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

QString plain(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

// ---- sweep: three programs, each as a child process, measured alike

struct ChildRun {
    bool ok = false;
    double wallMs = 0;
    double cpuS = 0;
    long peakKiB = 0;
    QByteArray out;
};

// Runs a program with its standard output in a file; wall time from the start to
// its end, its CPU time and its peak resident memory from wait4().
ChildRun runChild(const QStringList &args)
{
    ChildRun r;
    char outName[] = "/tmp/bench_discovery_XXXXXX";
    const int out = ::mkstemp(outName);
    if (out < 0)
        return r;
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "bench_discovery: cannot start %s: %s\n", argv[0], std::strerror(rc));
        ::close(out);
        ::unlink(outName);
        return r;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.wallMs = double(clock.nsecsElapsed()) / 1e6;
    r.cpuS = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    r.peakKiB = usage.ru_maxrss;
    // fping exits with 1 when some address did not answer
    r.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    ::close(out);
    QFile f(QString::fromLocal8Bit(outName));
    if (f.open(QIODevice::ReadOnly))
        r.out = f.readAll();
    ::unlink(outName);
    return r;
}

QSet<QString> addressesIn(const QByteArray &text, const QRegularExpression &line)
{
    QSet<QString> set;
    for (const QString &l : QString::fromLocal8Bit(text).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            set.insert(m.captured(1));
    }
    return set;
}

QString setText(QSet<QString> set)
{
    QList<quint32> v;
    for (const QString &a : set)
        v << parseDottedAddress(a).value_or(0);
    std::sort(v.begin(), v.end());
    QStringList parts;
    for (quint32 a : v)
        parts << plain(a);
    return parts.join(u' ');
}

// Our range search alone, as a process of its own: prints "answered A" per card with a padded address.
int ours(const QString &initial, const QString &final)
{
    RangeSearch search;
    search.setConnectedQuery([] { return true; });
    search.setThreadLimit([] { return 255; });
    RangeSearch::Request request;
    request.boxes = initial.split(u'.') + final.split(u'.');
    request.options.pingTimeout = 1000;
    QEventLoop loop;
    QObject::connect(&search, &RangeSearch::searchEnded, &loop, &QEventLoop::quit);
    const QString refusal = search.analyze(request);
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "bench_discovery: refused: %s\n", qPrintable(refusal));
        return 1;
    }
    if (search.isRunning())
        loop.exec();
    if (search.pingImpossible()) {
        std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(search.socketError()));
        return 1;
    }
    for (const RangeResult &r : search.results())
        if (r.shownAddress == padAddress(r.address))
            std::printf("answered %s\n", qPrintable(r.address));
    return 0;
}

int sweep(const QString &self, const QString &initial, const QString &final)
{
    const quint32 first = parseDottedAddress(initial).value_or(1);
    const quint32 last = parseDottedAddress(final).value_or(0);
    struct Side {
        const char *label;
        QStringList args;
        QRegularExpression line;
        ChildRun run;
        QSet<QString> answered;
    };
    QList<Side> sides{
        {"ours (range search)", {self, QStringLiteral("ours"), initial, final},
         QRegularExpression(QStringLiteral(R"(^answered (\S+)$)")), {}, {}},
        {"fping -a -r 0 -t 1000 -g",
         {QStringLiteral("fping"), QStringLiteral("-a"), QStringLiteral("-r"), QStringLiteral("0"), QStringLiteral("-t"),
          QStringLiteral("1000"), QStringLiteral("-g"), initial, final},
         QRegularExpression(QStringLiteral(R"(^(\d+\.\d+\.\d+\.\d+)\s*$)")), {}, {}},
        {"nmap -sn -PE --max-retries 0",
         {QStringLiteral("nmap"), QStringLiteral("-sn"), QStringLiteral("-PE"), QStringLiteral("--max-retries"),
          QStringLiteral("0"), QStringLiteral("-oG"), QStringLiteral("-"),
          initial + u'-' + final.section(u'.', 3, 3)},
         QRegularExpression(QStringLiteral(R"(^Host: (\S+) .*Status: Up)")), {}, {}},
    };
    if ((first >> 8) != (last >> 8)) {
        std::fprintf(stderr, "bench_discovery: the sweep is one /24\n");
        return 2;
    }
    for (Side &s : sides) {
        s.run = runChild(s.args);
        if (!s.run.ok) {
            std::fprintf(stderr, "bench_discovery: %s failed\n", s.label);
            return 1;
        }
        s.answered = addressesIn(s.run.out, s.line);
    }
    const quint32 count = last - first + 1;
    const double targetMs = 1.1 * (double(count) * 50.0) + 1000.0;
    std::printf("sweep of %s - %s (%u addresses), time-out 1000 ms, one try\n\n", qPrintable(initial),
                qPrintable(final), count);
    std::printf("%-32s %10s %10s %12s %9s\n", "", "wall ms", "CPU s", "peak MiB", "answered");
    for (const Side &s : sides)
        std::printf("%-32s %10.0f %10.2f %12.1f %9lld\n", s.label, s.run.wallMs, s.run.cpuS,
                    double(s.run.peakKiB) / 1024.0, qlonglong(s.answered.size()));
    const bool same = sides[0].answered == sides[1].answered && sides[0].answered == sides[2].answered;
    std::printf("\nanswered sets equal (ours, fping, nmap): %s\n", same ? "yes" : "NO");
    if (!same)
        for (const Side &s : sides)
            std::printf("  %s: %s\n", s.label, qPrintable(setText(s.answered)));
    const bool fast = sides[0].run.wallMs <= targetMs;
    std::printf("our wall %.0f ms vs target 1.1 x (%u x 50 ms) + 1000 ms = %.0f ms: %s\n", sides[0].run.wallMs, count,
                targetMs, fast ? "met" : "MISSED");
    return same ? 0 : 1;
}

// ---- GUI: the search window, its map and its results panel

class QuietPrompts : public MapPrompts
{
public:
    void message(QWidget *, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(text));
    }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    QString openImageFile(QWidget *, const QString &, const QString &) override { return QString(); }
};

struct Window {
    Project project;
    QuietPrompts prompts;
    QWidget window;
    MapWidget *map;
    std::unique_ptr<MachineSearch> search;

    Window()
    {
        project.createNode(40, 200);
        project.setModified(false);
        auto *row = new QHBoxLayout(&window);
        map = new MapWidget(project, &prompts, &window);
        search = std::make_unique<MachineSearch>(project, map, prompts);
        search->setConnectedQuery([] { return true; });
        search->setTypePicker([](const QPoint &) { return 0; });
        row->addWidget(search->panel());
        row->addWidget(map, 1);
        window.resize(1400, 900);
        window.show();
        search->page()->resize(1000, 700);
        search->page()->show();
    }
    ~Window() { search->shutdown(); }

    void setRange(const QString &initial, const QString &final, int timeoutMs)
    {
        const QStringList parts = initial.split(u'.') + final.split(u'.');
        for (int i = 0; i < 8; ++i)
            search->page()->addressBox(i)->setText(parts.at(i));
        search->page()->timeoutBox()->setText(QString::number(timeoutMs));
    }
};

// Lateness of a 10 ms timer, with the running worker count at each sample.
struct LatenessProbe {
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    QList<double> lateMs;
    QList<int> running;
    std::function<int()> runningCount;

    void start()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            const qint64 now = clock.nsecsElapsed();
            lateMs << std::max(0.0, double(now - lastNs) / 1e6 - 10.0);
            running << runningCount();
            lastNs = now;
        });
        clock.start();
        lastNs = 0;
        timer.start();
    }
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype i = std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void printLateness(const char *label, const QList<double> &late)
{
    const double p99 = percentile(late, 0.99);
    std::printf("%-44s %8lld %8.1f %8.1f %8.1f   %s\n", label, qlonglong(late.size()), percentile(late, 0.5), p99,
                late.isEmpty() ? 0.0 : *std::max_element(late.begin(), late.end()), p99 <= 50.0 ? "met" : "MISSED");
}

// Runs one search in the window with the lateness probe on; returns false when it did not end.
bool searchWithProbe(Window &w, LatenessProbe &probe, int waitMs)
{
    QEventLoop loop;
    QObject::connect(&w.search->core(), &RangeSearch::searchEnded, &loop, [&loop] {
        // the end step (cards shown) is measured too: a little after it
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    probe.runningCount = [&w] { return w.search->core().runningCount(); };
    probe.start();
    if (!w.search->analyze())
        return false;
    loop.exec();
    probe.timer.stop();
    return !w.search->isSearching();
}

void latencyHeader()
{
    std::printf("%-44s %8s %8s %8s %8s   %s\n", "lateness of a 10 ms timer (ms)", "samples", "p50", "p99", "max",
                "p99 <= 50");
}

int latencyWorkers(const QString &initial, const QString &final)
{
    Window w;
    w.setRange(initial, final, 15000);
    LatenessProbe probe;
    quint64 total = 0;
    QObject::connect(&w.search->core(), &RangeSearch::searchStarted, &probe.timer,
                     [&w, &total] { total = w.search->core().total(); });
    if (!searchWithProbe(w, probe, 120000)) {
        std::fprintf(stderr, "bench_discovery: the search did not end\n");
        return 1;
    }
    QList<double> full;
    int most = 0;
    for (int i = 0; i < probe.lateMs.size(); ++i)
        most = std::max(most, probe.running[i]);
    for (int i = 0; i < probe.lateMs.size(); ++i)
        if (probe.running[i] >= 250)
            full << probe.lateMs[i];
    std::printf("silent range %s - %s, time-out 15000 ms: %llu addresses, at most %d workers at once, %d found\n\n",
                qPrintable(initial), qPrintable(final), qulonglong(total), most,
                int(w.search->core().results().size()));
    latencyHeader();
    printLateness("while 250..255 workers run", full);
    printLateness("the whole search", probe.lateMs);
    return full.isEmpty() ? 1 : 0;
}

int latencyResults(const QString &initial, const QString &final)
{
    latencyHeader();
    for (const int interval : {RangeSearch::LauncherIntervalMs, 1}) {
        Window w;
        w.setRange(initial, final, 1000);
        if (interval != RangeSearch::LauncherIntervalMs) {
            w.search->core().setLauncherInterval(interval);
            w.search->core().setWorkerStartDelay(0);
        }
        LatenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        if (!searchWithProbe(w, probe, 300000)) {
            std::fprintf(stderr, "bench_discovery: the search did not end\n");
            return 1;
        }
        const QString label = QStringLiteral("%1 results, %2 ms launcher (%3 s)")
                                  .arg(w.search->panel()->cardCount())
                                  .arg(interval)
                                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1);
        printLateness(qPrintable(label), probe.lateMs);
    }
    return 0;
}

// ---- add all: N cards from a scripted search (nothing is sent)

int addAll(int count)
{
    Window w;
    RangeProbes probes;
    probes.ping = [](quint32, int, quint16) {
        PingAnswer a;
        a.answered = true;
        a.roundTripMs = 1;
        return a;
    };
    probes.reverseName = [](quint32) -> std::optional<QString> { return std::nullopt; };
    probes.tcp = [](quint32, quint16, const std::atomic<bool> &) { return PortProbeResult{PortState::Closed, 0, false}; };
    probes.udp = [](quint32, quint16, int, const std::atomic<bool> &) {
        return PortProbeResult{PortState::Closed, 0, false};
    };
    probes.mac = [](quint32) { return QStringLiteral("No MAC."); };
    w.search->core().setProbes(probes);
    w.search->core().setWorkerStartDelay(0);
    w.search->core().setLauncherInterval(0);
    // N addresses of 198.18.0.0/15 (never sent to: the probes are scripted), 254 per /24
    const quint32 first = *parseDottedAddress(QStringLiteral("198.18.0.0"));
    const quint32 last = first + quint32((count - 1) / 254) * 256 + quint32((count - 1) % 254);
    w.setRange(plain(first), plain(last), 1000);
    QEventLoop loop;
    QObject::connect(&w.search->core(), &RangeSearch::searchEnded, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    if (!w.search->analyze())
        return 1;
    loop.exec();
    const qint64 searchMs = clock.elapsed();
    QApplication::processEvents();
    w.map->view()->viewport()->repaint();
    const long before = peakKiB();
    const int liveBefore = w.project.icos.liveCount();

    clock.restart();
    w.search->panel()->addAllPressed();
    const qint64 createdMs = clock.elapsed();
    w.map->view()->viewport()->repaint();
    const qint64 mapPaintedMs = clock.elapsed();
    QApplication::processEvents();   // the overview's one rebuild is queued
    w.map->overview()->repaint();
    const qint64 addMs = clock.elapsed();
    QRectF drawn;
    int visible = 0;
    const QRectF shown = w.map->view()->mapToScene(w.map->view()->viewport()->rect()).boundingRect();
    for (int i = 0; i < w.project.icos.size(); ++i)
        if (const Tico *n = w.project.node(i)) {
            drawn |= QRectF(n->x, n->y, 1, 1);
            visible += shown.contains(QPointF(n->x, n->y)) ? 1 : 0;
        }
    std::printf("scripted search of %d addresses: %d cards in %lld ms (nothing sent)\n", count,
                w.search->panel()->cardCount(), searchMs);
    std::printf("add all             %lld ms to the painted map and overview (machines made %lld, map painted %lld, "
                "overview rebuilt and painted %lld), %d machines added\n",
                addMs, createdMs, mapPaintedMs - createdMs, addMs - mapPaintedMs,
                w.project.icos.liveCount() - liveBefore);
    std::printf("                    machines over %.0f x %.0f px, %d of them in the view\n", drawn.width(),
                drawn.height(), visible);
    std::printf("peak memory         %ld MiB (%ld MiB before adding)\n", peakKiB() / 1024, before / 1024);
    w.project.setModified(false);
    return w.project.icos.liveCount() - liveBefore == count ? 0 : 1;
}

bool insideTheTestNetwork()
{
    const QString why = TestNetwork::whyNotRunnable();
    if (why.isEmpty())
        return true;
    std::fprintf(stderr, "bench_discovery: %s\n", qPrintable(why));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "ours" || mode == "sweep") {
        QCoreApplication app(argc, argv);
        if (argc < 4)
            return 2;
        if (!insideTheTestNetwork())
            return 77;
        const QString initial = QString::fromLocal8Bit(argv[2]);
        const QString final = QString::fromLocal8Bit(argv[3]);
        return mode == "ours" ? ours(initial, final) : sweep(QCoreApplication::applicationFilePath(), initial, final);
    }
    if (mode == "latency-workers" || mode == "latency-results" || mode == "addall") {
        QApplication app(argc, argv);
        if (mode == "addall")
            return addAll(argc > 2 ? std::max(1, std::atoi(argv[2])) : 16000);
        if (argc < 4)
            return 2;
        if (!insideTheTestNetwork())
            return 77;
        const QString initial = QString::fromLocal8Bit(argv[2]);
        const QString final = QString::fromLocal8Bit(argv[3]);
        return mode == "latency-workers" ? latencyWorkers(initial, final) : latencyResults(initial, final);
    }
    std::fprintf(stderr, "usage: bench_discovery sweep|ours|latency-workers|latency-results INITIAL FINAL | addall N\n");
    return 2;
}
